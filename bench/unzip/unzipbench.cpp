// Extracts one archive the way tool deployment does, through the cUnzip
// component and the unzip library beside this program. With --idle it only
// starts up and loads the library, which gives the size the extraction is
// measured against.

#include "platform/runtimeerror.h"
#include "unzip/cunzip.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    try {
        cUnzip unzip;
        if (arguments.size() == 2 && arguments.at(1) == "--idle") {
            qint32 major = 0, minor = 0, revision = 0;
            QDateTime date;
            QString extra;
            unzip.GetVersion(major, minor, revision, date, extra);
            return 0;
        }
        if (arguments.size() != 3) {
            std::fprintf(stderr, "usage: unzipbench ARCHIVE FOLDER | --idle\n");
            return 2;
        }
        unzip.setZipFile(arguments.at(1));
        unzip.setUseFolderNames(true);
        unzip.setUnzipFolder(arguments.at(2));
        return unzip.Unzip() ? 0 : 1;
    } catch (const RuntimeError &error) {
        std::fprintf(stderr, "error %d: %s\n", error.number(), qPrintable(error.description()));
        return 3;
    }
}
