/*
 * Builds the main window from fixed coordinates, connects its controls to handler methods, and
 * turns what the user enters into button files, a defaults file, a Flash button with its demo page
 * and, if ticked, a script file. The constructor creates the controls first, then wires the
 * handlers, then loads the defaults file and whatever the command line names. Values travel
 * between controls and files in a ButtonSettings record, whose text fields are matched to controls
 * by object name. File menu items and buttons open a FileDialog, whose confirmation callback does
 * the work while the dialog is still open. Errors are thrown up to guarded(), which reports them.
 * MyPath, the last picture shown and the picture pinned for writing are shared between these
 * steps.
 */
#include "ui/form1.h"

#include "files/buttonfile.h"
#include "files/commandline.h"
#include "files/defaultsfile.h"
#include "files/desktopopen.h"
#include "files/picturelookup.h"
#include "files/programfolder.h"
#include "files/textfile.h"
#include "output/buttonwriter.h"
#include "output/demopage.h"
#include "output/publish.h"
#include "settings/codes.h"
#include "io/error.h"
#include "ui/about.h"
#include "ui/artwork.h"
#include "ui/errorreport.h"
#include "ui/layoutscale.h"
#include "ui/controls.h"
#include "ui/fixedheightdelegate.h"
#include "ui/picturebutton.h"
#include "ui/stockpictures.h"
#include "ui/tiledbackground.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace tollendar {

namespace {

// The entries keep the table's order. Names are read as Latin-1 here, while namesOf() below reads
// UTF-8, so a name outside Latin-1 would not survive in this table.
QStringList pictureNames()
{
    QStringList names;
    for (const char *name : StockPictureNames)
        names << QLatin1String(name);
    return names;
}

// A template over the table's length, so that one function serves code tables of different sizes.
// Order is kept: setInitialState() picks the first choice of both drop-downs by index 0.
template <std::size_t N>
QStringList namesOf(const std::array<CodeEntry, N> &table)
{
    QStringList names;
    for (const CodeEntry &entry : table)
        names << QString::fromUtf8(entry.name);
    return names;
}

// Entries of both page-type drop-downs, in the order shown. setInitialState() looks up "LINK" by
// its text, so the order may change, but without that entry indexOf() gives -1 and the boxes would
// start with nothing chosen.
const QStringList PageMethods = {QStringLiteral("POST"), QStringLiteral("GET"), QStringLiteral("LINK")};

// The toolkit's own light palette, every role set, so that a dark desktop
// theme never reaches the form: its artwork fixes its colours.
QPalette lightPalette()
{
    // The factory hands over ownership and returns null when the style is not available; the
    // palette is then derived from one light grey.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette standard = fusion ? fusion->standardPalette() : QPalette(QColor(240, 240, 240));
    QPalette light;
    // Copied brush by brush because setBrush() marks a role as explicitly set. Roles not marked
    // that way are filled in from the application's palette when Qt merges the two, which would
    // let the desktop's colours in.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            light.setBrush(g, r, standard.brush(g, r));
        }
    }
    return light;
}

} // namespace

// The command line may be passed in; without one, checkcommandline() takes that of the process.
// Loading runs under guarded(), so a defaults file or button file that fails is reported and the
// window still comes into being.
Form1::Form1(std::optional<QString> commandLine) : commandLine_(std::move(commandLine))
{
    InitializeComponent();
    guarded(QStringLiteral("Start-up"), [this] { Form1_Load(); });
    productname->setFocus();
}

Form1::~Form1()
{
    // The controls go after this destructor has run; what they signal on
    // the way (focus moving away ends an edit) must not call back into it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The search is recursive and takes in menu actions as well as widgets. Naming this as the
    // receiver removes just the connections that lead here and leaves those the controls have
    // among themselves.
    for (QObject *control : findChildren<QObject *>())
        disconnect(control, nullptr, this, nullptr);
    // Event filters are not connections, so the loop above does not remove them.
    label4->removeEventFilter(this);
    panel1->removeEventFilter(this);
    // About boxes have no parent to delete them. A box already closed and deleted has a null
    // QPointer, and deleting null does nothing.
    for (const QPointer<about> &box : aboutBoxes_)
        delete box.data();
}

// Every control sits at a fixed position and size: the form's own layout,
// in units of the 5 x 13 base cell, scaled once at start by LayoutScale.
// No layout manager moves them; the window scrolls when it is smaller.
void Form1::InitializeComponent()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tollendar"));
    setWindowIcon(QIcon(artworkPixmap(artwork::icon)));
    // Font and palette come before the menus, which copy both from the form when they are made.
    setFont(baseFont());
    setPalette(lightPalette());
    createMenus();
    createCanvas();
    createPanel();
    createCompanyGroup();
    createProductGroup();
    createDestinationsGroup();
    createCodeFieldsGroup();
    createButtonGroup();
    setInitialState();
    // Has to follow the creation of the controls: it walks the children each container has at this
    // moment, and the tab order names controls from several groups.
    setStackingAndFocusOrder();
    createDialogs();
    // The client area is 720 x 585 below the menu bar.
    const LayoutScale &s = LayoutScale::measured();
    // The menu bar takes its height out of the window's, so its own is added to keep 585 units for
    // the canvas.
    resize(s.x(720), s.y(585) + mainMenu1->sizeHint().height());
    // Last, because it sets callbacks on the dialogs and connects to the controls, and because the
    // initial choices above must not set off the handlers.
    wireHandlers();
}

void Form1::createMenus()
{
    mainMenu1 = new QMenuBar(this);
    mainMenu1->setObjectName(QStringLiteral("mainMenu1"));
    mainMenu1->setFont(font());
    setMenuBar(mainMenu1);
    const auto addMenu = [&](const char *name, const QString &text) {
        QMenu *menu = mainMenu1->addMenu(text);
        menu->setObjectName(QLatin1String(name));
        // A menu is a window of its own and would take the desktop's menu
        // font and colours; it keeps the form's, as the menu bar does.
        menu->setFont(font());
        menu->setPalette(palette());
        // The menu and the action that stands for it in the bar share one name, so a search by
        // name finds either, depending on the type asked for.
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    const auto addItem = [&](QMenu *menu, const char *name, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    menuItem1 = addMenu("menuItem1", QStringLiteral("&File"));
    menuItem2 = addItem(menuItem1, "menuItem2", QStringLiteral("&New"));
    menuItem3 = addItem(menuItem1, "menuItem3", QStringLiteral("&Open"));
    menuItem4 = addItem(menuItem1, "menuItem4", QStringLiteral("&Save"));
    menuItem5 = addItem(menuItem1, "menuItem5", QStringLiteral("E&xit"));
    menuItem6 = addMenu("menuItem6", QStringLiteral("&Help"));
    menuItem7 = addItem(menuItem6, "menuItem7", QStringLiteral("&About"));
    menuItem9 = addItem(menuItem6, "menuItem9", QStringLiteral("&Contents"));
    menuItem10 = addItem(menuItem6, "menuItem10", QStringLiteral("How do I use my button in Macromedia Flash?"));
}

// The client area scrolls when it is smaller than panel1's extent.
void Form1::createCanvas()
{
    const LayoutScale &s = LayoutScale::measured();
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    // The canvas grows with the viewport, so its background fills a larger window; the minimum
    // size set below stops it shrinking, and that is when scroll bars appear.
    scrollArea->setWidgetResizable(true);
    // Made without a parent: setWidget() below makes the scroll area its owner.
    canvas = new TiledCanvas;
    canvas->setObjectName(QStringLiteral("canvas"));
    // Margin plus extent of panel1: 712 x 568 units. The starting client area of 720 x 585 is a
    // little larger, so nothing needs scrolling at first. Moving or enlarging panel1 means
    // changing these sums too.
    canvas->setMinimumSize(s.size(16 + 696, 8 + 560));
    scrollArea->setWidget(canvas);
    setCentralWidget(scrollArea);
}

// panel1 and its children, in the order they are added (front to back).
void Form1::createPanel()
{
    using namespace controls;
    const LayoutScale &s = LayoutScale::measured();
    panel1 = new QWidget(canvas);
    panel1->setObjectName(QStringLiteral("panel1"));
    panel1->setGeometry(s.rect(16, 8, 696, 560));

    groupBox4 = group(new TiledGroupBox(QStringLiteral("Product Information"), panel1, canvas), "groupBox4",
                      s.rect(8, 208, 328, 320));
    defaults = checkBox(panel1, "defaults", QStringLiteral("Use this button as Default"), s.rect(376, 312, 288, 24));
    groupBox3 = group(new TiledGroupBox(QStringLiteral("Destinations and Notification"), panel1, canvas), "groupBox3",
                      s.rect(352, 8, 336, 272));
    groupBox1 = group(new TiledGroupBox(QStringLiteral("Product"), panel1, nullptr), "groupBox1", s.rect(256, 208, 72, 16));
    // Form1_Load() shows this group, groupBox2 and groupBox7 again before it reads a file.
    groupBox1->setVisible(false);
    groupBox2 = group(new TiledGroupBox(QStringLiteral("Company Information"), panel1, canvas), "groupBox2",
                      s.rect(8, 8, 328, 192));
    groupBox2->setVisible(false);
    groupBox7 = group(new TiledGroupBox(QStringLiteral("Button Choice and  Preview"), panel1, canvas), "groupBox7",
                      s.rect(352, 344, 344, 216));
    javascript = checkBox(panel1, "javascript", QStringLiteral("Create Javascript to counter new IE Behavior"),
                          s.rect(376, 288, 264, 24));
    // Given once its children have fonts of their own: a group box made under
    // it measures its caption at once, and would load this font for nothing.
    panel1->setFont(baseFont(12, true));
}

// groupBox2 "Company Information".
void Form1::createCompanyGroup()
{
    using namespace controls;
    const LayoutScale &s = LayoutScale::measured();
    // At y 272 this button and the next lie below the group's height of 192 units;
    // setInitialState() hides them as well.
    button5 = button(groupBox2, "button5", QStringLiteral("Next"), QRect(QPoint(s.x(328), s.y(272)), s.size(75, 23)));
    button4 = button(groupBox2, "button4", QStringLiteral("Previous"), s.rect(216, 272, 88, 23));
    // Takes the account number that label7, just above it, asks for, whatever its name suggests.
    // The labels tell what an edit holds; the names serve to find it.
    email = edit(groupBox2, "email", s.rect(8, 104, 304, 20));
    label7 = label(groupBox2, "label7", QStringLiteral("What is your E-Gold Account Number?"), s.rect(8, 72, 256, 24));
    label1 = label(groupBox2, "label1", QStringLiteral("What name do you want  displayed to the buyer?"),
                   s.rect(8, 16, 304, 23));
    productname = edit(groupBox2, "productname", s.rect(8, 40, 312, 20));
}

// groupBox4 "Product Information".
void Form1::createProductGroup()
{
    using namespace controls;
    const LayoutScale &s = LayoutScale::measured();
    label2 = label(groupBox4, "label2", QStringLiteral("How much do you want to charge for this item?"),
                   s.rect(8, 88, 272, 16));
    price = edit(groupBox4, "price", s.rect(8, 112, 224, 20));
    label3 = label(groupBox4, "label3", QStringLiteral("What type of currency is this payment?"), s.rect(8, 144, 224, 23));
    comboBox1 = comboBox(groupBox4, "comboBox1", s.rect(8, 168, 224, 21), namesOf(currencyTable()));
    label4 = label(groupBox4, "label4", QStringLiteral("What type of metal do you want this payment to be in?"),
                   s.rect(8, 208, 296, 16));
    comboBox2 = comboBox(groupBox4, "comboBox2", s.rect(8, 232, 224, 21), namesOf(metalTable()));
    label11 = label(groupBox4, "label11", QStringLiteral("What is this item? Ie. Madden 06 for Xbox 360"),
                    s.rect(8, 32, 264, 16));
    transaction = edit(groupBox4, "transaction", s.rect(8, 56, 224, 20));
    label12 = label(groupBox4, "label12", QStringLiteral("Do you have any  message for your buyer prior to the sale?"),
                    s.rect(8, 264, 320, 16));
    // Holds the message to the buyer asked for by label12, just as transaction above holds the
    // item's description.
    vendor = edit(groupBox4, "vendor", s.rect(8, 288, 224, 20));
}

// groupBox3 "Destinations and Notification".
void Form1::createDestinationsGroup()
{
    using namespace controls;
    const LayoutScale &s = LayoutScale::measured();
    // Read from top to bottom, the group pairs addresses with page types: PaymentType at y 88
    // belongs to returnurl at y 40, and NoPaymentType at y 192 to cancelurl at y 144. The order of
    // creation differs and decides stacking instead.
    returnurl = edit(groupBox3, "returnurl", s.rect(8, 40, 312, 20));
    PaymentType = comboBox(groupBox3, "PaymentType", s.rect(8, 88, 216, 21), PageMethods);
    label9 = label(groupBox3, "label9", QStringLiteral("Where do you want a buyer who cancelled the transaction to go?"),
                   s.rect(8, 112, 336, 32));
    label8 = label(groupBox3, "label8", QStringLiteral("Where do you want the buyer to go after purchasing?"),
                   s.rect(8, 16, 320, 23));
    label6 = label(groupBox3, "label6", QStringLiteral("Please choose what type of page that is:"), s.rect(8, 64, 328, 23));
    button7 = button(groupBox3, "button7", QStringLiteral("Next"), QRect(QPoint(s.x(400), s.y(472)), s.size(75, 23)));
    button8 = button(groupBox3, "button8", QStringLiteral("Previous"), s.rect(232, 472, 88, 23));
    NoPaymentType = comboBox(groupBox3, "NoPaymentType", s.rect(8, 192, 216, 21), PageMethods);
    label5 = label(groupBox3, "label5", QStringLiteral("Please choose what type of page that is:"), s.rect(8, 168, 328, 23));
    ipnurl = edit(groupBox3, "ipnurl", s.rect(8, 240, 304, 20));
    label14 = label(groupBox3, "label14", QStringLiteral("Where would you like notifcation of payment?"),
                    s.rect(8, 216, 304, 24));
    cancelurl = edit(groupBox3, "cancelurl", s.rect(8, 144, 312, 20));
}

// groupBox1 "Product": the hidden code fields.
void Form1::createCodeFieldsGroup()
{
    using namespace controls;
    const LayoutScale &s = LayoutScale::measured();
    button3 = button(groupBox1, "button3", QStringLiteral("Next"), QRect(QPoint(s.x(280), s.y(384)), s.size(75, 23)));
    // tax carries the metal code and quantity the currency code: the handlers of comboBox2 and
    // comboBox1 write them. The texts set here stand until such a handler runs or a file is
    // loaded.
    tax = edit(groupBox1, "tax", s.rect(184, 216, 72, 20));
    tax->setText(QStringLiteral("0"));
    quantity = edit(groupBox1, "quantity", s.rect(288, 216, 72, 20));
    quantity->setText(QStringLiteral("1"));
}

// groupBox7 "Button Choice and  Preview".
void Form1::createButtonGroup()
{
    using namespace controls;
    const LayoutScale &s = LayoutScale::measured();
    const QPixmap smallButtonPicture = artworkPixmap(artwork::smallButton);
    button6 = button(groupBox7, "button6", QStringLiteral("Previous"), s.rect(128, 312, 112, 23));
    ButtonSWFBackColor = pictureButton(groupBox7, "ButtonSWFBackColor", QStringLiteral("Change"), smallButtonPicture,
                                       s.rect(72, 96, 64, 32));
    ButtonSWFBackColor->setFont(baseFont(8, true));
    label26 = label(groupBox7, "label26", QStringLiteral("What is the background color of your page?"),
                    s.rect(8, 80, 296, 24));
    label27 = label(groupBox7, "label27", QStringLiteral("Choose the button you want to use or select a custom image:"),
                    s.rect(8, 24, 328, 16));
    PanelSWFBackColor = new QWidget(groupBox7);
    place(PanelSWFBackColor, "PanelSWFBackColor", s.rect(16, 104, 40, 16));
    // A plain child widget does not paint its own background by default, and the swatch would stay
    // invisible. Its palette is also where the page colour is stored: swatchColour() reads it back
    // from there.
    PanelSWFBackColor->setAutoFillBackground(true);
    setSwatchColour(QColor(255, 255, 255));
    button2 = pictureButton(groupBox7, "button2", QStringLiteral("Custom"), smallButtonPicture, s.rect(96, 40, 64, 32));
    button2->setFont(baseFont(8.25, true));
    pictureBox2 = new QLabel(groupBox7);
    place(pictureBox2, "pictureBox2", s.rect(8, 136, 208, 72));
    pictureBox2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    But_Name = comboBox(groupBox7, "But_Name", s.rect(8, 48, 88, 21), pictureNames());
    // Setting a delegate does not pass on ownership, so the combo box is made its parent and
    // deletes it. Rows are one base cell high, 13 units.
    But_Name->setItemDelegate(new FixedHeightDelegate(s.y(13), But_Name));
    But_Name->setCurrentIndex(-1); // starts without text
    button1 = pictureButton(groupBox7, "button1", QStringLiteral("Create Button"), artworkPixmap(artwork::largeButton),
                            s.rect(232, 136, 96, 48));
    // Never seen, this label carries the path of the written SWF from saveFileDialog2_FileOk() to
    // DisplayButton(), which replaces it with the name taken from that path.
    FileName = label(groupBox7, "FileName", QStringLiteral("label24"), QRect(QPoint(s.x(24), s.y(192)), s.size(100, 23)));
}

// What the layout hides, and the drop-downs' first choices.
void Form1::setInitialState()
{
    // The casts give the list a single element type. Widgets hidden explicitly stay hidden when
    // their group is shown, so Form1_Load() does not bring these back.
    for (QWidget *hidden : {static_cast<QWidget *>(button3), static_cast<QWidget *>(button4), static_cast<QWidget *>(button5),
                            static_cast<QWidget *>(button6), static_cast<QWidget *>(button7), static_cast<QWidget *>(button8),
                            static_cast<QWidget *>(tax), static_cast<QWidget *>(quantity), static_cast<QWidget *>(FileName)})
        hidden->setVisible(false);

    // No handler is connected yet, so these choices do not compute codes: quantity keeps its "1"
    // and tax its "0".
    comboBox1->setCurrentIndex(0); // "US Dollars"
    comboBox2->setCurrentIndex(0); // "Buyer's Choice"
    // "LINK" is the third entry, which makes this index 2.
    PaymentType->setCurrentIndex(PageMethods.indexOf(QStringLiteral("LINK")));
    NoPaymentType->setCurrentIndex(PageMethods.indexOf(QStringLiteral("LINK")));
}

void Form1::setStackingAndFocusOrder()
{
    // Qt draws later children on top; the first child listed lies in front.
    for (QWidget *container : {panel1, static_cast<QWidget *>(groupBox2), static_cast<QWidget *>(groupBox4),
                               static_cast<QWidget *>(groupBox3), static_cast<QWidget *>(groupBox1),
                               static_cast<QWidget *>(groupBox7)}) {
        // A copy of the list, needed because raise() reorders the container's own children while
        // the loop runs. Direct children suffice: a combo box's inner edit field moves with it.
        const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Backwards, so that the child created first is raised last and ends on top. In panel1
        // that is groupBox4 at (8, 208), 328 x 320, which therefore covers groupBox1 at (256,
        // 208), 72 x 16.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            (*it)->raise();
    }

    const QList<QWidget *> focusOrder = {productname, email, transaction, price, comboBox1, comboBox2, vendor,
                                         returnurl, PaymentType, cancelurl, NoPaymentType, ipnurl, But_Name,
                                         button2, button1, ButtonSWFBackColor, javascript, defaults};
    // setTabOrder() links two widgets at a time, so the 18 entries make 17 overlapping pairs. They
    // have to be linked in this order for the chain to hold.
    for (qsizetype i = 0; i + 1 < focusOrder.size(); ++i)
        QWidget::setTabOrder(focusOrder[i], focusOrder[i + 1]);
    for (QWidget *noFocus : {static_cast<QWidget *>(canvas), panel1, static_cast<QWidget *>(pictureBox2),
                             PanelSWFBackColor})
        noFocus->setFocusPolicy(Qt::NoFocus);
}

// The four file dialogs, made once and reused.
void Form1::createDialogs()
{
    // The dialogs remember their file names separately, so a file just saved is not what Open
    // proposes. As members they are destroyed before the base class deletes its children; the Qt
    // dialog inside, a child of this form, is thus deleted once, by its FileDialog.
    openFileDialog1 = std::make_unique<FileDialog>(FileDialog::Kind::Open, QStringLiteral("openFileDialog1"),
                                                   QStringLiteral("Tollendar Files (*.tnd)|*.tnd|All Files(*.*)|*.*"),
                                                   QStringLiteral("tnd"), this);
    saveFileDialog1 = std::make_unique<FileDialog>(FileDialog::Kind::Save, QStringLiteral("saveFileDialog1"),
                                                   QStringLiteral("Tollendar Files (*.tnd)|*.tnd"),
                                                   QStringLiteral("tnd"), this);
    openFileDialog2 = std::make_unique<FileDialog>(FileDialog::Kind::Open, QStringLiteral("openFileDialog2"),
                                                   QStringLiteral("Jpeg Files(*.jpg)|*.jpg|Gif Files(*.gif)|*.gif"),
                                                   QString(), this);
    saveFileDialog2 = std::make_unique<FileDialog>(FileDialog::Kind::Save, QStringLiteral("saveFileDialog2"),
                                                   QStringLiteral("Flash Movie (*.swf)|*.swf"), QStringLiteral("swf"),
                                                   this);
}

// Each handler runs to its end or reports its error; none reaches Qt.
template <typename Sender, typename Signal>
void Form1::connectGuarded(Sender *sender, Signal signal, const QString &what, void (Form1::*handler)())
{
    // The name and the handler are captured by value, since they are used long after this call has
    // returned. The lambda takes no arguments, which lets signals that carry a bool, an index or a
    // text share it. With the form as context, the connection ends when the form does.
    connect(sender, signal, this, [this, what, handler] { guarded(what, [&] { (this->*handler)(); }); });
}

void Form1::wireHandlers()
{
    connectGuarded(menuItem2, &QAction::triggered, QStringLiteral("File > New"), &Form1::menuItem2_Click);
    connectGuarded(menuItem3, &QAction::triggered, QStringLiteral("File > Open"), &Form1::menuItem3_Click);
    connectGuarded(menuItem4, &QAction::triggered, QStringLiteral("File > Save"), &Form1::menuItem4_Click);
    connectGuarded(menuItem5, &QAction::triggered, QStringLiteral("File > Exit"), &Form1::menuItem5_Click);
    connectGuarded(menuItem7, &QAction::triggered, QStringLiteral("Help > About"), &Form1::menuItem7_Click);
    connectGuarded(menuItem9, &QAction::triggered, QStringLiteral("Help > Contents"), &Form1::menuItem9_Click);
    connectGuarded(menuItem10, &QAction::triggered, QStringLiteral("Help > How do I use my button in Macromedia Flash?"),
                   &Form1::menuItem10_Click);

    connectGuarded(button1, &QPushButton::clicked, QStringLiteral("Create Button"), &Form1::button1_Click);
    connectGuarded(button2, &QPushButton::clicked, QStringLiteral("Custom"), &Form1::button2_Click);
    connectGuarded(ButtonSWFBackColor, &QPushButton::clicked, QStringLiteral("Change"), &Form1::ButtonSWFBackColor_Click);
    connectGuarded(button3, &QPushButton::clicked, QStringLiteral("Next"), &Form1::button3_Click);
    connectGuarded(button4, &QPushButton::clicked, QStringLiteral("Previous"), &Form1::button4_Click);
    connectGuarded(button5, &QPushButton::clicked, QStringLiteral("Next"), &Form1::button5_Click);
    connectGuarded(button6, &QPushButton::clicked, QStringLiteral("Previous"), &Form1::button6_Click);
    connectGuarded(button7, &QPushButton::clicked, QStringLiteral("Next"), &Form1::button7_Click);
    connectGuarded(button8, &QPushButton::clicked, QStringLiteral("Previous"), &Form1::button8_Click);

    // The index moves when an entry is chosen, but not through setEditText(), which setBoxText()
    // uses. Loading a file therefore does not recompute the currency or metal code.
    connectGuarded(comboBox1, &QComboBox::currentIndexChanged, QStringLiteral("Currency"),
                   &Form1::comboBox1_SelectedValueChanged);
    connectGuarded(comboBox2, &QComboBox::currentIndexChanged, QStringLiteral("Metal"),
                   &Form1::comboBox2_SelectedValueChanged);
    // The edit text changes both when a name is typed and when one is picked from the list, so
    // this one signal covers both.
    connectGuarded(But_Name, &QComboBox::editTextChanged, QStringLiteral("Button picture"), &Form1::But_Name_TextChanged);

    // Not guarded here: these run inside ShowDialog(), which keeps an error until the dialog has
    // closed and throws it again to the guarded handler that opened it.
    openFileDialog1->setFileOk([this] { openFileDialog1_FileOk(); });
    saveFileDialog1->setFileOk([this] { saveFileDialog1_FileOk(); });
    openFileDialog2->setFileOk([this] { openFileDialog2_FileOk(); });
    saveFileDialog2->setFileOk([this] { saveFileDialog2_FileOk(); });

    // A label has no click signal and a plain widget no paint signal; eventFilter() picks both
    // events out.
    label4->installEventFilter(this);
    panel1->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // True when the focus comes from outside the box. Going from price to email enters
        // groupBox2; going on from email to productname does not. When the application had no
        // focus before, old is null and the return counts as entering; when it loses the focus,
        // now is null and nothing is entered.
        const auto entered = [&](QGroupBox *box) {
            return now && box->isAncestorOf(now) && !(old && box->isAncestorOf(old));
        };
        if (entered(groupBox1))
            groupBox1_Enter();
        if (entered(groupBox2))
            groupBox2_Enter();
        if (entered(groupBox7))
            groupBox7_Enter();
    });
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees an event before its widget does, so panel1_Paint() runs ahead of panel1's own
    // painting. The base class's answer is returned, and the widget still gets the event.
    if (watched == label4 && event->type() == QEvent::MouseButtonRelease)
        label4_Click();
    else if (watched == panel1 && event->type() == QEvent::Paint)
        panel1_Paint();
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // About boxes end with the main window.
    for (const QPointer<about> &box : std::as_const(aboutBoxes_)) {
        // Null if the user has closed the box already and it has been deleted. By default Qt ends
        // the application when the last window has closed, so a box left open would keep it
        // running.
        if (box)
            box->close();
    }
    aboutBoxes_.clear();
    QMainWindow::closeEvent(event);
}

// --- start-up -------------------------------------------------------------

void Form1::Form1_Load()
{
    // File names are appended to this folder with nothing in between, so it has to end with a
    // separator.
    MyPath = programFolderAtStart();
    groupBox1->setVisible(true);
    groupBox2->setVisible(true);
    groupBox7->setVisible(true);
    // Having no defaults file is normal and not reported. Defaults go in before the command line
    // is looked at, so a button file opened from there overwrites them.
    if (fileExists(MyPath + QLatin1String(DefaultsFileName)))
        readdefaults();
    checkcommandline();
}

void Form1::checkcommandline()
{
    const CommandLineOpen open = interpretCommandLine(commandLine_ ? *commandLine_ : processCommandLine());
    switch (open.action) {
    case CommandLineOpen::Action::OpenFile:
        // openfromfile() takes the name from the dialog object, so it is set there although the
        // dialog is not shown. The next Open then proposes this file.
        openFileDialog1->setFileName(open.file);
        // Set before loading, because filling But_Name looks its picture up with this folder.
        MyPath = open.programFolder;
        openfromfile();
        break;
    case CommandLineOpen::Action::ShowDialog:
        // Accepting a file loads it through openFileDialog1_FileOk(); cancelling leaves the form
        // with its defaults.
        openFileDialog1->ShowDialog();
        break;
    case CommandLineOpen::Action::Nothing:
        break;
    }
}

// --- controls ---------------------------------------------------------------

ButtonSettings Form1::currentSettings() const
{
    ButtonSettings settings;
    // Walks pointers to members, so a text field added to the record is picked up here without a
    // change, provided a control bears its name. Texts are taken as they stand, unchecked.
    for (QString ButtonSettings::*field : ButtonSettings::textFields())
        settings.*field = controlText(field);
    // Converted to RGB first, so that the three parts are plain values from 0 to 255 that fit a
    // byte; the initial white gives 255, 255, 255. Transparency is dropped.
    const QColor colour = swatchColour().toRgb();
    settings.PanelSWFBackColor = swf::Rgb{static_cast<std::uint8_t>(colour.red()),
                                          static_cast<std::uint8_t>(colour.green()),
                                          static_cast<std::uint8_t>(colour.blue())};
    settings.javascript = javascript->isChecked();
    return settings;
}

QColor Form1::swatchColour() const
{
    return PanelSWFBackColor->palette().color(QPalette::Window);
}

void Form1::setSwatchColour(const QColor &colour)
{
    // Changing a copy keeps the other roles. Without a colour group named, the colour applies to
    // active, inactive and disabled alike, so the swatch looks the same when the window is in the
    // background.
    QPalette palette = PanelSWFBackColor->palette();
    palette.setColor(QPalette::Window, colour);
    PanelSWFBackColor->setPalette(palette);
}

// The control of a text field of the record: the one of the same name.
QWidget *Form1::control(QString ButtonSettings::*field) const
{
    // The field's position in textFields() picks its name from textFieldNames(), so the two lists
    // must stay in the same order. An unknown field gives an index equal to the size, and a name
    // without a control gives null. The assertions that catch both are absent from release builds.
    const auto &fields = ButtonSettings::textFields();
    const auto index = std::find(fields.begin(), fields.end(), field) - fields.begin();
    Q_ASSERT(index < qsizetype(fields.size()));
    auto *widget = canvas->findChild<QWidget *>(QLatin1String(ButtonSettings::textFieldNames()[index]));
    Q_ASSERT(widget);
    return widget;
}

QString Form1::controlText(QString ButtonSettings::*field) const
{
    QWidget *widget = control(field);
    // A text field's control is either a combo box or, by the cast below, a line edit. A control
    // of a third kind would need its own branch here and in setControlText().
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->currentText();
    return static_cast<QLineEdit *>(widget)->text();
}

void Form1::setControlText(QString ButtonSettings::*field, const QString &text)
{
    QWidget *widget = control(field);
    if (auto *box = qobject_cast<QComboBox *>(widget))
        setBoxText(box, text);
    else
        static_cast<QLineEdit *>(widget)->setText(text);
}

void Form1::setBoxText(QComboBox *box, const QString &text)
{
    if (box == But_Name) {
        setButName(text);
        return;
    }
    box->setEditText(text);
}

// The picture lookup runs on every change of the text. A change made here
// runs it directly, so that its error ends the operation that made the change.
void Form1::setButName(const QString &text)
{
    // Besides saving a needless lookup, this ends the exchange with But_Name_TextChanged(), which
    // calls back here when the lookup replaces the text: once the replacement equals what the box
    // shows, nothing more happens.
    if (But_Name->currentText() == text)
        return;
    {
        // Held in a scope of its own, so that signals flow again before the direct call.
        // Unblocked, the change would run the lookup through the guarded connection too, where its
        // error would be reported and go no further.
        const QSignalBlocker blocker(But_Name);
        But_Name->setEditText(text);
    }
    But_Name_TextChanged();
}

void Form1::showPicture(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // Thrown before anything is changed, so a picture that cannot be read leaves the previous
    // preview and its record in place.
    if (image.isNull())
        throw Error(Error::Doing::ShowPicture, path, reader.errorString());
    pictureBox2->setPixmap(QPixmap::fromImage(image));
    // One picture pixel per widget pixel, without LayoutScale: saveFileDialog2_FileOk() hands this
    // size to writePaymentButton().
    pictureBox2->resize(image.size());
    const QFileInfo shown(path);
    // The absolute path still finds the file after a dialog has moved the current directory. Time
    // and size are what showAgainIfChanged() compares.
    shownPicture_ = {shown.absoluteFilePath(), shown.lastModified(), shown.size()};
}

void Form1::showAgainIfChanged()
{
    const QFileInfo now(shownPicture_.path);
    if (shownPicture_.path.isEmpty() || !now.exists())
        return; // writing the button reports a picture that is gone
    // Either difference is enough: a file rewritten at the same length is noticed by its time.
    // Showing it again also renews the record, so an unchanged file is not loaded a second time.
    if (now.lastModified() != shownPicture_.modified || now.size() != shownPicture_.size)
        showPicture(shownPicture_.path);
}

void Form1::openDocument(const QString &name, const QString &what)
{
    const QFileInfo info(name);
    // A relative name is looked up in the current directory. A folder of that name fails this test
    // as well.
    if (!info.isFile())
        throw Error(Error::Doing::Open, name, QStringLiteral("the file does not exist"));
    const QString document = info.absoluteFilePath();
    const QString advice = viewerAdvice(document);
    // The window goes on while the opener runs; when it ends with a failure
    // the report comes then. The form may be gone by that time.
    const auto failedLater = [form = QPointer<Form1>(this), document, what, advice](const QString &reason) {
        if (!form)
            return;
        reportError(what, Error(Error::Doing::Open, document, reason + advice).message());
    };
    // A failure known at once is thrown, and the calling handler's guarded() reports it;
    // failedLater covers the others.
    if (const std::optional<QString> problem = openWithDesktop(document, failedLater))
        throw Error(Error::Doing::Open, name, *problem);
}

// --- currency and metal -----------------------------------------------------

void Form1::comboBox1_SelectedValueChanged()
{
    // The hidden edit quantity holds the code of the chosen currency, not a number of items.
    quantity->setText(currencyCode(comboBox1->currentText()));
}

void Form1::comboBox2_SelectedValueChanged()
{
    // Likewise, the hidden edit tax holds the code of the chosen metal.
    tax->setText(metalCode(comboBox2->currentText()));
}

// --- picture ----------------------------------------------------------------

void Form1::But_Name_TextChanged()
{
    // Runs for every change while a name is being typed. The two loading steps leave the text
    // alone, even when a placeholder is shown; ReplaceText puts the path into the box, and
    // setButName() then runs this method once more with the new text.
    const PictureLookup lookup = lookupPicture(But_Name->currentText(), MyPath);
    switch (lookup.step) {
    case PictureLookup::Step::LoadText:
    case PictureLookup::Step::LoadPlaceholder:
        showPicture(lookup.path);
        break;
    case PictureLookup::Step::ReplaceText:
        setButName(lookup.path);
        break;
    }
}

void Form1::button2_Click()
{
    openFileDialog2->ShowDialog();
}

void Form1::openFileDialog2_FileOk()
{
    // Dialog paths use forward slashes; on Windows C:/art/star.jpg becomes C:\art\star.jpg,
    // elsewhere nothing changes. A picture that fails to load throws from here, closes the dialog
    // and is reported under "Custom".
    setButName(QDir::toNativeSeparators(openFileDialog2->fileName()));
}

// --- button file ------------------------------------------------------------

void Form1::menuItem2_Click()
{
    resetvalues();
}

void Form1::menuItem3_Click()
{
    openFileDialog1->ShowDialog();
}

void Form1::menuItem4_Click()
{
    saveFileDialog1->ShowDialog();
}

void Form1::saveFileDialog1_FileOk()
{
    // The picture name is saved as the box shows it; pinning it to an absolute path is left to the
    // writing of the SWF.
    writeButtonFile(saveFileDialog1->fileName(), currentSettings());
}

void Form1::openFileDialog1_FileOk()
{
    openfromfile();
}

void Form1::openfromfile()
{
    // The file is read completely before a control is touched, so one that cannot be read leaves
    // the form as it was. If its picture fails to load, the fields set before But_Name keep their
    // new values. The page colour and the check boxes are not changed here.
    ButtonSettings values;
    values.setTexts(readButtonFile(openFileDialog1->fileName()));
    for (QString ButtonSettings::*field : ButtonSettings::textFields())
        setControlText(field, values.*field);
}

void Form1::resetvalues()
{
    const auto &fields = ButtonSettings::textFields();
    // Clears the first ClearedByNewCount fields and keeps the rest, so the order of textFields()
    // decides what New empties.
    for (int i = 0; i < ButtonSettings::ClearedByNewCount; ++i)
        setControlText(fields[i], QString());
    // Tested again rather than remembered from start-up, since Create Button may have written the
    // file in the meantime. It comes after the clearing, which would otherwise wipe the defaults.
    if (fileExists(MyPath + QLatin1String(DefaultsFileName)))
        readdefaults();
}

// --- defaults file ----------------------------------------------------------

void Form1::createdefaults()
{
    writeDefaultsFile(MyPath + QLatin1String(DefaultsFileName), currentSettings());
}

void Form1::readdefaults()
{
    const DefaultsValues values = readDefaultsFile(MyPath + QLatin1String(DefaultsFileName));
    // An entry pairs a member of DefaultsValues with the text field it fills. Fields without an
    // entry keep what they hold.
    for (const DefaultsField &field : defaultsFields())
        setControlText(field.setting, values.*field.value);
    if (values.tickJavascript)
        javascript->setChecked(true); // reading the defaults never unticks it
}

// --- Create Button ----------------------------------------------------------

void Form1::button1_Click()
{
    // If the picture cannot be resolved or shown, the error ends the handler before the save
    // dialog opens.
    setButName(resolvePicture(But_Name->currentText(), MyPath));
    // The save dialog moves the current directory before the button is
    // written: a relative picture name has to be pinned down here, where it
    // names the picture the preview shows. The text itself stays as it is.
    const QString text = But_Name->currentText();
    // With C:\art current, "star.jpg" is remembered as C:\art\star.jpg. A name that is no existing
    // file is kept as typed. The text is stored beside it so that saveFileDialog2_FileOk() can
    // tell whether the pin still applies.
    pictureToWrite_ = {text, fileExists(text) ? QFileInfo(text).absoluteFilePath() : text};
    // The button is written inside this call, from the dialog's confirmation. An error there is
    // thrown from here and skips the defaults; a cancelled dialog returns normally, and they are
    // still written if ticked.
    saveFileDialog2->ShowDialog();
    if (defaults->isChecked())
        createdefaults();
}

void Form1::saveFileDialog2_FileOk()
{
    const QString path = QDir::toNativeSeparators(saveFileDialog2->fileName());
    ButtonSettings settings = currentSettings();
    // The pinned path stands in only while the box still has the text it was made from. The change
    // is to this local copy, not to the form.
    if (settings.But_Name == pictureToWrite_.text)
        settings.But_Name = pictureToWrite_.picture;
    // Edited in another program since it was shown: preview, stage and
    // bitmap are made to agree.
    showAgainIfChanged();
    // The size is read after the check above, because showing a changed picture again resizes
    // pictureBox2.
    writePaymentButton(settings, pictureBox2->size(), path);
    FileName->setText(path);
    DisplayButton();
}

void Form1::DisplayButton()
{
    // The label goes from full path to name here, before createjavafile() passes that name on to
    // writeEmbedFile().
    FileName->setText(swfNameFromPath(FileName->text()));
    if (javascript->isChecked())
        createjavafile();
    // Relative: the save dialog has just made the SWF's folder the current directory.
    std::optional<EmbedFileNames> embed;
    // Filled after createjavafile(), which sets both names. Left empty when the box is not ticked,
    // so names from an earlier button are not passed on.
    if (javascript->isChecked())
        embed = EmbedFileNames{jfile, jfileshort};
    writeButtonDemoPage(QLatin1String(DemoPageFileName), QDir::toNativeSeparators(saveFileDialog2->fileName()), embed);
    // The same relative name as just written, so it finds the new page as long as the current
    // directory has not moved in between.
    openDocument(QLatin1String(DemoPageFileName), QStringLiteral("Create Button"));
}

void Form1::createjavafile()
{
    const EmbedFileNames names = embedFileNames(QDir::toNativeSeparators(saveFileDialog2->fileName()));
    // Kept in members because DisplayButton() needs both names for the demo page once the file is
    // written.
    jfile = names.jfile;
    jfileshort = names.jfileshort;
    writeEmbedFile(jfile, FileName->text());
}

// --- page colour, menus -----------------------------------------------------

void Form1::ButtonSWFBackColor_Click()
{
    QColorDialog chooser(swatchColour(), this);
    chooser.setObjectName(QStringLiteral("colorDialog"));
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling keeps the old colour. An accepted one lives in the swatch alone until
    // currentSettings() next reads it.
    if (chooser.exec() == QDialog::Accepted)
        setSwatchColour(chooser.selectedColor());
}

void Form1::menuItem5_Click()
{
    // Goes through closeEvent(), so open About boxes are closed too.
    close();
}

void Form1::menuItem7_Click()
{
    auto *box = new about;
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Boxes the user has closed leave null entries behind; dropping them here keeps the list from
    // growing with every opening.
    aboutBoxes_.removeAll(nullptr);
    aboutBoxes_.append(box);
    box->show();
}

void Form1::menuItem9_Click()
{
    // Looked up in the current directory, which an accepted file dialog moves to the folder of its
    // file.
    openDocument(QStringLiteral("egold.chm"), QStringLiteral("Help > Contents"));
}

void Form1::menuItem10_Click()
{
    openDocument(QStringLiteral("tollendarinflash.pdf"),
                 QStringLiteral("Help > How do I use my button in Macromedia Flash?"));
}

} // namespace tollendar
