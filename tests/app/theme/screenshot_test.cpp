// Screenshots for review: a sample form, a sample list and the frame's menu
// built from plain Qt widgets, with the themed look on and off. The images
// go to screenshots/ beside the test program; the checks read a few pixels
// that tell the looks apart.
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "look_fixture.h"
#include "app/theme/focus_highlighter.h"
#include "app/theme/window_theming.h"
#include "app/theme/xp_style.h"

using namespace theme;

namespace {

QString shotPath(const QString& name) {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath(QStringLiteral("screenshots"));
  return dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
}

QString ru(const char* s) { return QString::fromUtf8(s); }

class Screenshots : public LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    savedFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  }
  void TearDown() override {
    QApplication::setFont(savedFont);
    setLook(luna());
    broadcastThemeChange();
    LookTest::TearDown();
  }
  // Switches the look as the desktop would.
  void look(VisualStyle style) {
    setLook(style);
    broadcastThemeChange();
  }
  QImage shoot(QWidget* w, const QString& name) {
    w->show();
    QApplication::processEvents();
    QImage image = w->grab().toImage();
    EXPECT_TRUE(image.save(shotPath(name))) << name.toStdString();
    return image;
  }
  QFont savedFont;
};

// A counterparty form: entries, a required one with the focus, drop-downs,
// a spin box, a date, check and radio buttons, a sheet and the buttons.
struct SampleForm {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QLineEdit *name, *inn;
  QComboBox *kind, *town;
  QSpinBox* days;
  QTabWidget* sheet;

  SampleForm() {
    window->setWindowTitle(ru("Изменить контрагента ?"));
    auto* top = new QVBoxLayout(window.get());
    auto* form = new QFormLayout;
    form->addRow(ru("&Наименование:"), name = new QLineEdit(ru("ООО «Ромашка»")));
    form->addRow(ru("&ИНН:"), inn = new QLineEdit);
    inn->setProperty("required", true);
    form->addRow(ru("&КПП:"), new QLineEdit(ru("770101001")));
    form->addRow(ru("&Вид:"), kind = new QComboBox);
    kind->addItems({ru("Покупатель"), ru("Поставщик")});
    form->addRow(ru("&Город:"), town = new QComboBox);
    town->setEditable(true);
    town->addItems({ru("Москва"), ru("Тверь")});
    auto* row = new QHBoxLayout;
    row->addWidget(days = new QSpinBox);
    days->setRange(0, 365);
    days->setValue(14);
    row->addWidget(new QLabel(ru("дней, с")));
    auto* date = new QDateEdit(QDate(2007, 11, 22));
    date->setDisplayFormat("dd.MM.yyyy");  // as the program shows dates
    row->addWidget(date);
    row->addStretch();
    auto* delay = new QLabel(ru("&Отсрочка:"));
    delay->setBuddy(days);
    form->addRow(delay, row);
    top->addLayout(form);

    sheet = new QTabWidget;
    auto* bank = new QWidget;
    auto* bankForm = new QFormLayout(bank);
    bankForm->addRow(ru("БИК:"), new QLineEdit(ru("044525225")));
    bankForm->addRow(ru("Счёт:"), new QLineEdit(ru("40702810400000000001")));
    auto* flags = new QHBoxLayout;
    auto* vat = new QCheckBox(ru("Плательщик НДС"));
    vat->setChecked(true);
    flags->addWidget(vat);
    flags->addWidget(new QCheckBox(ru("Бюджетная")));
    flags->addStretch();
    bankForm->addRow(flags);
    sheet->addTab(bank, ru("Банк"));
    auto* address = new QWidget;
    auto* addressLayout = new QVBoxLayout(address);
    auto* options = new QGroupBox(ru(" Адрес для документов "));
    auto* optionsLayout = new QHBoxLayout(options);
    auto* legal = new QRadioButton(ru("Юридический"));
    legal->setChecked(true);
    optionsLayout->addWidget(legal);
    optionsLayout->addWidget(new QRadioButton(ru("Почтовый")));
    addressLayout->addWidget(options);
    addressLayout->addWidget(new QPlainTextEdit(ru("125009, Москва, ул. Тверская, 1")));
    sheet->addTab(address, ru("Адрес"));
    sheet->addTab(new QWidget, ru("Прочее"));
    sheet->setTabEnabled(2, false);
    top->addWidget(sheet);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const char* text : {"Да", "Нет", "Справка"}) buttons->addWidget(new QPushButton(ru(text)));
    top->addLayout(buttons);
    window->resize(430, 420);
  }
};

// A list window: a sort-order drop list, the list with sort marks in its
// column titles, and its buttons.
struct SampleList {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QTreeWidget* list;
  QComboBox* order;

  SampleList() {
    window->setWindowTitle(ru("Контрагенты"));
    auto* top = new QVBoxLayout(window.get());
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(ru("Порядок:")));
    bar->addWidget(order = new QComboBox);
    order->addItems({ru("по наименованию"), ru("по ИНН")});
    bar->addWidget(new QLabel(ru("Найти:")));
    bar->addWidget(new QLineEdit);
    top->addLayout(bar);
    list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(false);
    list->setHeaderLabels({ru("<+Наименование>"), ru("ИНН"), ru("Город"), ru("Долг[-]")});
    const char* rows[][4] = {{"ООО «Ромашка»", "7701234567", "Москва", "12 500,00"},
                             {"ИП Сидоров П. П.", "690100112233", "Тверь", "3 040,50"},
                             {"ЗАО «Вектор»", "7812345678", "Санкт-Петербург", "0,00"},
                             {"ООО «Берёзка»", "5001002003", "Химки", "980,00"},
                             {"АО «Север»", "2901234560", "Архангельск", "44 000,00"}};
    for (auto& r : rows) {
      auto* item = new QTreeWidgetItem({ru(r[0]), ru(r[1]), ru(r[2]), ru(r[3])});
      item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
      list->addTopLevelItem(item);
    }
    for (int column : {0, 1, 2, 3}) list->header()->resizeSection(column, column == 0 ? 140 : 98);
    list->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    list->setCurrentItem(list->topLevelItem(1));
    top->addWidget(list);
    auto* buttons = new QHBoxLayout;
    for (const char* text : {"Добавить", "Изменить", "Удалить", "Копия"})
      buttons->addWidget(new QPushButton(ru(text)));
    buttons->addStretch();
    buttons->addWidget(new QPushButton(ru("Выбрать")));
    top->addLayout(buttons);
    window->resize(460, 260);
  }
};

QColor pixel(const QImage& image, QPoint at) { return image.pixelColor(at); }

// Shows the form with the focus in its required field.
void focus(SampleForm& f) {
  f.window->show();
  f.window->activateWindow();
  f.inn->setFocus();
  QApplication::processEvents();
}

// A point of the window's own background: just inside its left edge,
// beside the first row.
QPoint windowBackground(const SampleForm& f) { return QPoint(2, f.name->geometry().center().y()); }

TEST_F(Screenshots, SampleFormWithTheLookOnAndOff) {
  look(luna());
  {
    SampleForm f;
    ASSERT_NE(applyWindowTheming(f.window.get()), nullptr);
    attachFocusHighlighter(f.window.get());
    focus(f);
    QImage on = shoot(f.window.get(), "form_on");
    EXPECT_EQ(pixel(on, windowBackground(f)), QColor(239, 235, 222));
    // The drop list's frame is drawn in the scheme's edit border.
    QPoint border = f.kind->geometry().topLeft() + QPoint(f.kind->width() / 2, 0);
    EXPECT_EQ(pixel(on, border), engine().ThemeColor(themecolor::EditBorder));
    QPoint inside = f.inn->geometry().center() + QPoint(f.inn->width() / 3, 0);
    EXPECT_EQ(pixel(on, inside), QColor(255, 192, 192));  // required and focused
  }
  {
    SampleForm f;
    ASSERT_NE(applyWindowTheming(f.window.get(), {.excludeTypes = {}}), nullptr);
    shoot(f.window.get(), "form_all_parts");
  }
  look({});
  {
    SampleForm f;
    EXPECT_EQ(applyWindowTheming(f.window.get()), nullptr);
    attachFocusHighlighter(f.window.get());
    focus(f);
    QImage off = shoot(f.window.get(), "form_off");
    EXPECT_EQ(pixel(off, windowBackground(f)), QApplication::palette().color(QPalette::Window));
    QPoint border = f.kind->geometry().topLeft() + QPoint(f.kind->width() / 2, 0);
    EXPECT_NE(pixel(off, border), engine().ThemeColor(themecolor::EditBorder));
  }
}

TEST_F(Screenshots, SampleListWithTheLookOnAndOff) {
  look(luna());
  {
    SampleList l;
    ASSERT_NE(applyWindowTheming(l.window.get()), nullptr);
    shoot(l.window.get(), "list_on");
  }
  {
    SampleList l;
    ASSERT_NE(applyWindowTheming(l.window.get(), {.excludeTypes = {}}), nullptr);
    QImage on = shoot(l.window.get(), "list_all_parts");
    // The list's border in the scheme's colour.
    QPoint border = l.list->geometry().topLeft() + QPoint(l.list->width() / 2, 0);
    EXPECT_EQ(pixel(on, border), engine().ThemeColor(themecolor::EditBorder));
  }
  for (const char* scheme : {"HomeStead", "Metallic"}) {
    look(luna(scheme));
    SampleList l;
    applyWindowTheming(l.window.get(), {.excludeTypes = {}});
    shoot(l.window.get(), QStringLiteral("list_") + QLatin1String(scheme));
  }
  look({});
  SampleList l;
  EXPECT_EQ(applyWindowTheming(l.window.get()), nullptr);
  shoot(l.window.get(), "list_off");
}

TEST_F(Screenshots, FrameMenuOpenFromTheMenuBar) {
  for (bool on : {true, false}) {
    look(on ? luna() : VisualStyle{});
    QMainWindow frame;
    frame.setWindowTitle(ru("Товар и деньги"));
    auto* workspace = new QMdiArea;
    frame.setCentralWidget(workspace);
    QMenu* documents = frame.menuBar()->addMenu(ru("&Документы"));
    frame.menuBar()->addMenu(ru("&Справочники"));
    frame.menuBar()->addMenu(ru("&Сервис"));
    documents->addAction(ru("&Приход\tF6"));
    documents->addAction(ru("&Расход\tF7"));
    QAction* checked = documents->addAction(ru("Панель &инструментов"));
    checked->setCheckable(true);
    checked->setChecked(true);
    documents->addSeparator();
    QMenu* registers = documents->addMenu(ru("Реестры"));
    registers->addAction(ru("Кассовая книга"));
    documents->addAction(ru("Выгрузка"))->setEnabled(false);
    documents->addAction(ru("Выход\tAlt+X"));
    frame.resize(420, 300);
    AppMenuStyle().AttachToFrame(&frame);
    applyWindowTheming(&frame, WindowThemingOptions::frame());
    frame.show();
    QApplication::processEvents();
    frame.menuBar()->setActiveAction(documents->menuAction());
    QApplication::processEvents();
    documents->setActiveAction(documents->actions().at(1));
    QApplication::processEvents();

    QImage image = frame.grab().toImage();
    QPainter painter(&image);
    QPoint at = frame.mapFromGlobal(documents->pos());
    painter.drawPixmap(at, documents->grab());
    painter.end();
    EXPECT_TRUE(image.save(shotPath(on ? "menu_on" : "menu_off")));
    // The popup's text area is white, its icon bar in the menu-bar colour.
    QPoint textArea = at + QPoint(documents->width() - 10, documents->actionGeometry(checked).center().y());
    EXPECT_EQ(image.pixelColor(textArea), QColor(Qt::white));
    documents->hide();
    AppMenuStyle().DetachFromFrame();
  }
}

}  // namespace
