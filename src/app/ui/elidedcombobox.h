#pragma once

#include <QComboBox>

// A combo box narrower than its texts: the closed box shows the current text
// cut short with an ellipsis instead of clipped mid-letter, and tells it
// whole in its tooltip; the open list is as wide as the longest text.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showPopup() override;
};
