#pragma once

#include <QWidget>

class QLabel;

namespace tollendar {

// The About box: the product's name, its version and the copyright line.
class about : public QWidget {
    Q_OBJECT

public:
    explicit about(QWidget *parent = nullptr);

    QLabel *label1;
    QLabel *label6;
    QLabel *label2;

private:
    void InitializeComponent();
};

} // namespace tollendar
