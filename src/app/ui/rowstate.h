#pragma once

#include <QIcon>

// Where a listed document stands in the current or last run.
enum class RowState {
    None, // not part of a run
    Waiting, // in the run, not started yet
    Converting,
    Converted,
    Damaged, // converted, but some pages could not be read
    Failed,
    Stopped, // the run was stopped while on it
};

// The small mark a row shows for its state; none for RowState::None. Drawn
// here rather than taken from the icon theme, so every desktop shows the
// same six marks and the colour is never the only difference.
QIcon rowStateIcon(RowState state);
