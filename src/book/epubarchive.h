#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

typedef struct zip zip_t;

// The EPUB's ZIP container, written with libzip under a temporary name
// beside the target and renamed over it by commit(), so the book is there
// whole or not at all. The first entry is "mimetype", stored, as readers
// look for it at a fixed place. Raises BookFault.
class EpubArchive {
public:
    explicit EpubArchive(const std::filesystem::path &target);
    // Without commit() nothing is left behind.
    ~EpubArchive();
    EpubArchive(const EpubArchive &) = delete;
    EpubArchive &operator=(const EpubArchive &) = delete;

    // Markup, deflated.
    void addCompressed(const QString &name, const QByteArray &bytes);
    // A page picture, compressed already. libzip reads every entry only
    // when the archive is closed; pictures wait in a folder beside the
    // book meanwhile, so a long book is never held in memory.
    void addPicture(const QString &name, const QByteArray &bytes);
    void commit();

private:
    void add(const QString &name, struct zip_source *source, bool compressed);
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::filesystem::path m_pictures;
    zip_t *m_zip = nullptr;
    int m_pictureCount = 0;
};
