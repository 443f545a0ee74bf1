/*
 * Runs Tesseract on one grey picture and turns its words into PageWord boxes on a picture of
 * another size. The constructor loads the languages into the object's own engine. recognise sets
 * the picture, recognises it, walks the words and scales each word's box and its line's rows. The
 * destructor ends the engine.
 */
#include "recognise/textrecogniser.h"

#include "common/converterror.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>

namespace {

// A span of the picture read, in the pixels of the picture shown.
int scaled(int value, int to, int from)
{
    // Rounds the ratio. Read at 1000 pixels wide and shown at 600, x 333 becomes 200 (199.8
    // rounded).
    return int(std::lround(double(value) * to / from));
}

bool isBlank(const char *text)
{
    for (const char *c = text; *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    }
    return true;
}

} // namespace

TextRecogniser::TextRecogniser(const std::string &languages)
    : m_engine(std::make_unique<tesseract::TessBaseAPI>())
{
    // recognitionLanguages() has named a missing pack already; this is
    // the engine of one page thread.
    if (m_engine->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
        throw ConvertError("Tesseract could not load the languages " + languages);
}

TextRecogniser::~TextRecogniser()
{
    m_engine->End();
}

std::vector<PageWord> TextRecogniser::recognise(const GreyPicture &picture, int width, int height)
{
    // One byte a pixel, rows rowBytes apart, so the picture has to be 8-bit grey.
    m_engine->SetImage(picture.pixels, picture.width, picture.height, 1, picture.rowBytes);
    m_engine->SetSourceResolution(picture.dpi);
    if (m_engine->Recognize(nullptr) != 0)
        throw ConvertError("Tesseract could not read the page");
    std::vector<PageWord> words;
    const std::unique_ptr<tesseract::ResultIterator> it(m_engine->GetIterator());
    // With no iterator there are no results, and an empty list is returned.
    if (!it)
        return words;
    // The clamp keeps every coordinate within the shown picture, even where rounding would reach
    // past its edge.
    const auto mapX = [&](int x) { return std::clamp(scaled(x, width, picture.width), 0, width); };
    const auto mapY = [&](int y) { return std::clamp(scaled(y, height, picture.height), 0, height); };
    do {
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        // A word with no text, only blanks or no box is skipped. The continue goes to the while
        // condition, so the iterator still moves on.
        if (!text || isBlank(text.get()) || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
            continue;
        PageWord word;
        word.x = mapX(left);
        word.y = mapY(top);
        // At least one pixel, so a word that scaling squeezes to nothing keeps a box.
        word.width = std::max(1, mapX(right) - word.x);
        word.height = std::max(1, mapY(bottom) - word.y);
        // The line's rows give the text its size; a word's own box is only
        // as high as its letters reach.
        int lineLeft = 0, lineTop = top, lineRight = 0, lineBottom = bottom;
        it->BoundingBox(tesseract::RIL_TEXTLINE, &lineLeft, &lineTop, &lineRight, &lineBottom);
        // Widened to take in the word: word rows 100..120 in line rows 95..125 give lineY 95 and
        // lineHeight 30.
        word.lineY = std::min(word.y, mapY(lineTop));
        word.lineHeight = std::max(word.y + word.height, mapY(lineBottom)) - word.lineY;
        word.text = text.get();
        words.push_back(std::move(word));
    } while (it->Next(tesseract::RIL_WORD));
    // Drops this page's results so the engine is ready for the next picture.
    m_engine->Clear();
    return words;
}
