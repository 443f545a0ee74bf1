/*
 * Quarvel skin: a Qt style sheet. The window reads it from "x/o.cjs" beside
 * the executable; without it the window keeps the platform's own look.
 * Calm greys for the surfaces, one blue for focus, hover and progress.
 */

/* Surfaces: the window, both frames and the option buttons share button face. */
QWidget#Form1 {
    background-color: palette(button);
}

QGroupBox#Frame2 {
    background-color: palette(button);
    border: 1px solid #a9b4c2;
    border-radius: 6px;
    margin-top: 8px;
    font-weight: bold;
}

QGroupBox#Frame2::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 10px;
    padding: 0px 4px;
    color: #1c3f8c;
    background-color: palette(button);
}

QGroupBox#Frame3 {
    background-color: palette(button);
    border: 1px solid #c3cbd6;
    border-radius: 4px;
    margin-top: 0px;
}

QGroupBox#Frame3:disabled {
    border-color: #dde2e8;
}

QRadioButton {
    background-color: palette(button);
    color: #1a1a1a;
    spacing: 6px;
}

QRadioButton:disabled {
    color: #8a8a8a;
}

/* Push buttons: soft raised faces in a bold Arial, blue when pointed at. */
QPushButton {
    font-family: Arial;
    font-weight: bold;
    color: #1a1a1a;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #fdfdfd, stop: 1 #e2e7ee);
    border: 1px solid #8a99ad;
    border-radius: 4px;
    padding: 2px 8px;
}

QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #f2f7fe, stop: 1 #d3e3f8);
    border-color: #3a7bd5;
}

QPushButton:pressed {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #c7daf4, stop: 1 #e4eefb);
    border-color: #1c3f8c;
}

QPushButton:focus {
    border-color: #3a7bd5;
}

QPushButton:disabled {
    color: #9a9a9a;
    background-color: #eef0f3;
    border-color: #c3cbd6;
}

QPushButton#PushButton2 {
    color: #ffffff;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #5b93e0, stop: 1 #2f64b8);
    border-color: #1c3f8c;
}

QPushButton#PushButton2:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #6fa2e8, stop: 1 #3a73c9);
}

QPushButton#PushButton2:pressed {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #2f64b8, stop: 1 #4a82d2);
}

QPushButton#PushButton2:disabled {
    color: #e8eef7;
    background-color: #9db5d8;
    border-color: #8aa2c6;
}

/* The output folder box. */
QLineEdit#Text1 {
    background-color: #ffffff;
    color: #1a1a1a;
    border: 1px solid #8a99ad;
    border-radius: 3px;
    padding: 1px 4px;
    selection-background-color: #3a7bd5;
    selection-color: #ffffff;
}

QLineEdit#Text1:focus {
    border-color: #3a7bd5;
}

QLineEdit#Text1:disabled {
    background-color: #f1f3f6;
    color: #8a8a8a;
    border-color: #c3cbd6;
}

/* The file list and its one column header. */
QTreeWidget#ListView1 {
    background-color: #ffffff;
    alternate-background-color: #f4f7fb;
    border: 1px solid #8a99ad;
    border-radius: 3px;
    color: #1a1a1a;
}

QTreeWidget#ListView1::item {
    padding: 2px 0px;
}

QTreeWidget#ListView1::item:hover {
    background-color: #e3edfb;
}

QTreeWidget#ListView1::item:selected {
    background-color: #3a7bd5;
    color: #ffffff;
}

QTreeWidget#ListView1 QHeaderView::section {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #fdfdfd, stop: 1 #e2e7ee);
    color: #1c3f8c;
    font-weight: bold;
    border: none;
    border-right: 1px solid #c3cbd6;
    border-bottom: 1px solid #a9b4c2;
    padding: 3px 6px;
}

/* Progress: the run's text sits in the middle of the bar. */
QProgressBar#ProgressBar1 {
    background-color: #ffffff;
    color: #1a1a1a;
    font-weight: bold;
    border: 1px solid #8a99ad;
    border-radius: 4px;
    text-align: center;
}

QProgressBar#ProgressBar1::chunk {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #b9d5f6, stop: 1 #7eaeea);
    border-radius: 3px;
    margin: 1px;
}

QToolTip {
    background-color: #fffbe6;
    color: #1a1a1a;
    border: 1px solid #c8b560;
    padding: 3px;
}
