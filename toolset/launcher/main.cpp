// ebook-convert.exe: the root of the converter tree the program deploys. It
// runs the system's calibre ebook-convert with the caller's arguments and the
// options a book of page pictures needs (bookoptions.h), headless and with
// its temporary files inside the work folder, and turns calibre's silent
// failures into a failure exit: a book whose page images calibre could not
// read ("Bad image file") comes out without those pages while calibre still
// exits 0. The book is left as calibre wrote it: what calibre makes up in
// it is taken out by the run, in its one rewrite of the book
// (src/book/calibrebook.h).
//
// calibre starts helpers (pdftohtml) of its own and leaves them running when
// it is killed alone, so it runs in a process group of its own, and ending
// this launcher ends that whole group.

#include "calibrerun.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: ebook-convert.exe INPUT OUTPUT [options]\n");
        return 2;
    }
    CalibreRun run(arguments);
    return run.exec();
}
