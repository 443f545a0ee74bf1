#pragma once

#include <QString>
#include <QStringList>

// The tally of one run: which items came out as MOBI files and which did not.
class RunOutcome {
public:
    void reset();
    void addConverted();
    void addFailed(const QString &fileName);

    int total() const { return m_converted + int(m_failed.size()); }
    int convertedCount() const { return m_converted; }
    const QStringList &failedNames() const { return m_failed; }
    bool allConverted() const { return m_failed.isEmpty(); }

    // "Done." when every item converted; otherwise "Done." followed by how
    // many files failed and the first few of their names.
    QString doneMessage() const;

private:
    int m_converted = 0;
    QStringList m_failed;
};
