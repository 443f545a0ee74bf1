#pragma once

#include <QString>

// The languages a user names for recognised text, and whether Tesseract
// has their packs.

struct OcrLanguages {
    // Tesseract's names with "+" between them ("deu+eng"), as the image
    // converter takes them.
    QString names;
    // Why the text names no language it could read with; empty when it does.
    QString error;
};

// A list of languages as a user writes it: separated by "," or "+", each an
// ISO 639 code of two or three letters, Tesseract's own name or an English
// name, in any letter case ("de,en", "deu+eng", "German", "chi_sim").
OcrLanguages parseOcrLanguages(const QString &text);

// Where Tesseract finds its language packs: the folder TESSDATA_PREFIX
// names, else the one of the system's Tesseract.
QString tessdataFolder();

// "no language pack for German (deu) is installed: install tesseract-ocr-deu"
// for the first of names (Tesseract's, "+" between them) whose pack is not
// in folder; empty when every one is.
QString missingLanguagePack(const QString &names, const QString &folder = tessdataFolder());
