#pragma once

#include "settings/buttonsettings.h"
#include "ui/filedialog.h"

#include <QGroupBox>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <QDateTime>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;

namespace tollendar {

class about;
class PictureButton;

// The one working window: the merchant's form, the button picture and the
// page colour. Every control and menu item is a member under its designer
// name, which is also its Qt object name.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // commandLine stands in for the process's own command line (tests).
    explicit Form1(std::optional<QString> commandLine = std::nullopt);
    ~Form1() override;

    // Handlers, wired in InitializeComponent.
    void Form1_Load();
    void menuItem2_Click();
    void menuItem3_Click();
    void menuItem4_Click();
    void menuItem5_Click();
    void menuItem7_Click();
    void menuItem9_Click();
    void menuItem10_Click();
    void ButtonSWFBackColor_Click();
    void button1_Click();
    void button2_Click();
    void comboBox1_SelectedValueChanged();
    void comboBox2_SelectedValueChanged();
    void But_Name_TextChanged();
    void saveFileDialog1_FileOk();
    void openFileDialog1_FileOk();
    void openFileDialog2_FileOk();
    void saveFileDialog2_FileOk();
    void groupBox1_Enter() {}
    void groupBox2_Enter() {}
    void groupBox7_Enter() {}
    void label4_Click() {}
    void panel1_Paint() {}
    void button3_Click() {}
    void button4_Click() {}
    void button5_Click() {}
    void button6_Click() {}
    void button7_Click() {}
    void button8_Click() {}

    // Operations on the controls.
    void openfromfile();
    void resetvalues();
    void createdefaults();
    void readdefaults();
    void createjavafile();
    void checkcommandline();
    void DisplayButton();

    // The record as the controls hold it right now.
    [[nodiscard]] ButtonSettings currentSettings() const;
    [[nodiscard]] QColor swatchColour() const;
    [[nodiscard]] const QList<QPointer<about>> &aboutBoxes() const { return aboutBoxes_; }

    QString MyPath;
    QString jfile;
    QString jfileshort;

    QMenuBar *mainMenu1;
    QMenu *menuItem1;
    QAction *menuItem2;
    QAction *menuItem3;
    QAction *menuItem4;
    QAction *menuItem5;
    QMenu *menuItem6;
    QAction *menuItem7;
    QAction *menuItem9;
    QAction *menuItem10;

    QScrollArea *scrollArea;
    QWidget *canvas;
    QWidget *panel1;
    QGroupBox *groupBox4;
    QCheckBox *defaults;
    QGroupBox *groupBox3;
    QGroupBox *groupBox1;
    QGroupBox *groupBox2;
    QGroupBox *groupBox7;
    QCheckBox *javascript;

    QPushButton *button5;
    QPushButton *button4;
    QLineEdit *email;
    QLabel *label7;
    QLabel *label1;
    QLineEdit *productname;

    QLabel *label2;
    QLineEdit *price;
    QLabel *label3;
    QComboBox *comboBox1;
    QLabel *label4;
    QComboBox *comboBox2;
    QLabel *label11;
    QLineEdit *transaction;
    QLabel *label12;
    QLineEdit *vendor;

    QLineEdit *returnurl;
    QComboBox *PaymentType;
    QLabel *label9;
    QLabel *label8;
    QLabel *label6;
    QPushButton *button7;
    QPushButton *button8;
    QComboBox *NoPaymentType;
    QLabel *label5;
    QLineEdit *ipnurl;
    QLabel *label14;
    QLineEdit *cancelurl;

    QPushButton *button3;
    QLineEdit *tax;      // holds the metal's code, despite its name
    QLineEdit *quantity; // holds the currency's code, despite its name

    QPushButton *button6;
    PictureButton *ButtonSWFBackColor;
    QLabel *label26;
    QLabel *label27;
    QWidget *PanelSWFBackColor;
    PictureButton *button2;
    QLabel *pictureBox2;
    QComboBox *But_Name;
    PictureButton *button1;
    QLabel *FileName;

    std::unique_ptr<FileDialog> openFileDialog1;
    std::unique_ptr<FileDialog> saveFileDialog1;
    std::unique_ptr<FileDialog> openFileDialog2;
    std::unique_ptr<FileDialog> saveFileDialog2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void InitializeComponent();
    void createMenus();
    void createCanvas();
    void createPanel();
    void createCompanyGroup();
    void createProductGroup();
    void createDestinationsGroup();
    void createCodeFieldsGroup();
    void createButtonGroup();
    void setInitialState();
    void setStackingAndFocusOrder();
    void createDialogs();
    void wireHandlers();
    template <typename Sender, typename Signal>
    void connectGuarded(Sender *sender, Signal signal, const QString &what, void (Form1::*handler)());
    [[nodiscard]] QWidget *control(QString ButtonSettings::*field) const;
    [[nodiscard]] QString controlText(QString ButtonSettings::*field) const;
    void setControlText(QString ButtonSettings::*field, const QString &text);
    void setBoxText(QComboBox *box, const QString &text);
    void setButName(const QString &text);
    void showPicture(const QString &path);
    void setSwatchColour(const QColor &colour);
    // `what` names the action in a report of a failure that comes later.
    void openDocument(const QString &name, const QString &what);

    std::optional<QString> commandLine_;
    // But_Name's text when Create Button showed its dialog, and the picture it named then.
    struct PictureToWrite {
        QString text;
        QString picture;
    };
    PictureToWrite pictureToWrite_;
    // The file the preview shows, as it was when shown: the movie's size
    // comes from the preview, which must not be older than the file.
    struct ShownPicture {
        QString path; // absolute
        QDateTime modified;
        qint64 size = -1;
    };
    ShownPicture shownPicture_;
    void showAgainIfChanged();
    QList<QPointer<about>> aboutBoxes_;
};

} // namespace tollendar
