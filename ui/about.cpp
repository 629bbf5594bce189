/*
 * Builds the About box: the constructor sets up the widget's font, colour and size, then its three
 * child labels, with sizes and positions passed through LayoutScale.
 */
#include "ui/about.h"

#include "ui/layoutscale.h"

#include <QLabel>

namespace tollendar {

about::about(QWidget *parent) : QWidget(parent)
{
    InitializeComponent();
}

void about::InitializeComponent()
{
    const LayoutScale &scale = LayoutScale::measured();
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("about"));
    setFont(baseFont());
    QPalette khaki = palette();
    khaki.setColor(QPalette::Window, QColor(240, 230, 140));
    setPalette(khaki);
    // Without this, a widget placed inside a parent would not paint its own Window colour.
    setAutoFillBackground(true);
    resize(scale.size(376, 278));

    const auto makeLabel = [&](const char *name, const QString &text, QRect geometry) {
        // Owned by this widget through Qt's parent link, so nothing here deletes it.
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(geometry);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    };
    label1 = makeLabel("label1", QStringLiteral("Tollendar"), scale.rect(24, 16, 296, 48));
    label1->setFont(baseFont(14, true));
    // Replaces the top-left alignment from makeLabel, so it must follow that call.
    label1->setAlignment(Qt::AlignCenter);
    label6 = makeLabel("label6", QStringLiteral("Version 1.1"), scale.rect(112, 72, 100, 23));
    label2 = makeLabel("label2", QStringLiteral("Copyright \u00A9 2026 Tollendar. All rights reserved."),
                       scale.rect(8, 224, 352, 40));
}

} // namespace tollendar
