#pragma once

#include "decode/pagewords.h"

#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

// A grey picture to read: 8-bit rows, top to bottom, rowBytes apart.
struct GreyPicture {
    const unsigned char *pixels = nullptr;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    int dpi = 0;
};

// Reads printed words off page pictures with Tesseract. Tesseract's engine
// is not to be shared between threads, so every page thread holds one of
// its own.
class TextRecogniser {
public:
    // languages: Tesseract's names, "+" between them ("deu+eng"). Throws
    // ConvertError naming a language whose pack is not installed.
    explicit TextRecogniser(const std::string &languages);
    ~TextRecogniser();
    TextRecogniser(const TextRecogniser &) = delete;
    TextRecogniser &operator=(const TextRecogniser &) = delete;

    // The words of the picture in reading order, their boxes and lines
    // placed on a picture of width x height that shows the same part of the
    // page (the book's picture, usually smaller than the one read).
    std::vector<PageWord> recognise(const GreyPicture &picture, int width, int height);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
};
