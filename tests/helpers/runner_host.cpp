// A program that runs one tool through RunAndWait and prints its result:
// tests end it in ways the test program itself must survive.
//   runner_host PROGRAM [ARGUMENTS...]
#include "convert/runandwait.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString program = arguments.takeFirst();
    QTextStream(stdout) << RunAndWait({ program, arguments }, WindowStyle::Hidden) << Qt::endl;
    return 0;
}
