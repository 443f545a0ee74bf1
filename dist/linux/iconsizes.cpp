// quarvel_iconsizes: writes the application icon in the sizes of the hicolor
// icon theme, so the menu and the file manager get a sharp picture at each size
// instead of scaling the 256-pixel original themselves.
//
// Usage: quarvel_iconsizes SOURCE.png OUTPUT-FOLDER NAME SIZE...
// writes OUTPUT-FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each size.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fputs("usage: quarvel_iconsizes SOURCE.png OUTPUT-FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "quarvel_iconsizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "quarvel_iconsizes: not a size: %s\n", argv[i]);
            return 2;
        }
        // Smooth scaling averages the source pixels a small icon covers, so
        // thin lines thin out instead of dropping out.
        const QImage scaled = size == source.width() && size == source.height()
            ? source
            : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = output.filePath(folder + u'/' + name + QStringLiteral(".png"));
        if (!output.mkpath(folder) || !scaled.save(path, "PNG")) {
            std::fprintf(stderr, "quarvel_iconsizes: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
