#pragma once

#include "base/setting.h"
#include "base/suppliedsetting.h"

// Every key of the per-user store, each with its type and default. The key
// texts and the stored texts are the classic program's, so a store it wrote
// keeps working.
namespace Settings {

// "Save results to this folder:" is selected.
inline const Setting<bool> Option1 { QStringLiteral("Option1"), true };
// "Save results in folder of original file" is selected. Both may be false.
inline const Setting<bool> Option2 { QStringLiteral("Option2"), false };
// The output folder as typed. Its default is the desktop folder with a
// trailing separator, which only the running machine knows (DesktopPath;
// the window is handed it as Form1Services::desktopPath).
inline const SuppliedSetting<QString> Text1 { QStringLiteral("Text1") };
// Where the output folder's browser ended last time; empty: nowhere yet.
inline const Setting<QString> LastFolderDot { QStringLiteral("LastFolderDot"), QString() };
// Where the Add All browser ended last time; empty: nowhere yet.
inline const Setting<QString> LastFolder { QStringLiteral("LastFolder"), QString() };
// The sample files found beside the program at its first start, scrambled
// with SampleKey. Empty until they are recorded; a start that finds it
// empty records them.
inline const Setting<QString> Snapshot { QStringLiteral("Snapshot"), QString() };
// The page one start in a hundred opens.
inline const Setting<QString> HomePage { QStringLiteral("HomePage"), QStringLiteral("https://quarvel.example.org/") };
// The address error reports ask the user to write to.
inline const Setting<QString> SupportAddress { QStringLiteral("SupportAddress"),
    QStringLiteral("support@quarvel.example.org") };

// The kind of book a run makes: "MOBI", "AZW3" or "EPUB" (any letter case).
inline const Setting<QString> Format { QStringLiteral("Format"), QStringLiteral("MOBI") };
// The e-reader pages are fitted to: a reader's id or a screen's key
// (convert/screens.h), or a size "WIDTHxHEIGHT"; empty: pages as large as
// the format allows.
inline const Setting<QString> Device { QStringLiteral("Device"), QString() };
// Page margins are trimmed before the pages are fitted.
inline const Setting<bool> TrimMargins { QStringLiteral("TrimMargins"), false };
// Two-page scans are split into their pages.
inline const Setting<bool> SplitSpreads { QStringLiteral("SplitSpreads"), false };
// Pages without a text layer get recognised text, in books that carry text.
inline const Setting<bool> RecogniseText { QStringLiteral("RecogniseText"), false };
// The type's size (convert/typesizes.h): empty for pages as scanned, else
// the scale of their x-height, "1.6".
inline const Setting<QString> TypeScale { QStringLiteral("TypeScale"), QString() };

// A tool that writes nothing and uses no processor for this many seconds is
// taken to hang (a page file that never answers) and is ended. The
// environment variable QUARVEL_STALL_SECONDS, when set, wins: a test or a
// script on a slow network share sets its own.
inline const Setting<int> StallSeconds { QStringLiteral("StallSeconds"), 120 };
inline const char StallSecondsVariable[] = "QUARVEL_STALL_SECONDS";
// A tool that goes this many seconds without a line of progress is ended,
// however busy it keeps the processor (a crafted document can send the
// decoder into an endless loop). Generous: a page takes seconds, calibre's
// steps minutes on the largest books. QUARVEL_PROGRESS_LIMIT_SECONDS, when
// set, wins as QUARVEL_STALL_SECONDS does.
inline const Setting<int> ProgressLimitSeconds { QStringLiteral("ProgressLimitSeconds"), 600 };
inline const char ProgressLimitSecondsVariable[] = "QUARVEL_PROGRESS_LIMIT_SECONDS";

} // namespace Settings
