#pragma once
#include <QComboBox>
// The promoted widget of Workbench.ui: a combo box of its own class.
class ColourBox : public QComboBox {
public:
    using QComboBox::QComboBox;
};
