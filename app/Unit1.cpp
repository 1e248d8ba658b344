#include "Unit1.h"

#include "accessible_texts.h"
#include "card_read_thread.h"
#include "error_report.h"
#include "file_dialogs.h"
#include "flash_help.h"
#include "grid_texts.h"
#include "keyboard.h"
#include "look.h"
#include "port_box.h"
#include "program_page.h"
#include "read_progress_bar.h"
#include "window_fit.h"

#include "card/card_file.h"
#include "card/card_views.h"
#include "ports/port_error.h"
#include "reader/credit_text.h"
#include "reader/read_cycle.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <exception>
#include <utility>

card::CardImage Card;
std::int32_t PortBase = 0;
std::int32_t DelayCount = 0;
std::int32_t TickerPos = 0;

const char MakerWebAddress[] = "https://example.org/orva-reader";

namespace {

// Fills the 64 data cells row by row, entry 1 at (1, 1) to entry 64 at (8, 8).
void WriteDataCells(TForm1& form, card::CardView view) {
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            const int i = (row - 1) * 8 + column;
            form.Cells(column, row) = QString::fromStdString(card::CellText(Card, i, view));
        }
    }
}

} // namespace

TForm1::TForm1(reader::PortOpener openPort, QWidget* parent)
    : TForm1(std::move(openPort), ports::OfferedPorts({}), nullptr, parent) {}

TForm1::TForm1(reader::PortOpener openPort, std::vector<ports::OfferedPort> offeredPorts,
               PortLister relist, QWidget* parent)
    : QWidget(parent), offeredPorts_(std::move(offeredPorts)), openPort_(std::move(openPort)),
      relist_(std::move(relist)) {
    Look::UseStandInsForMissingFonts();
    // Before the components exist, so that they are made with the window's font at once.
    setFont(Look::PixelFont(QStringLiteral("MS Sans Serif"), 11));
    ProgramPage::MakeWith(font());
    setupUi(this);
    move(198, 117);
    setObjectName(QStringLiteral("Form1"));
    StringGrid::Configure(StringGrid1);
    applyLook();
    describeForAssistiveTechnology();
    Label1->adjustSize();
    Label3->adjustSize();
    Label3->raise();
    Label2->adjustSize();
    ComboBox1->setCompleter(nullptr);
    // The first two items, "$378" and "$278", come with the layout.
    for (std::size_t i = 2; i < offeredPorts_.size(); ++i) {
        ComboBox1->addItem(QString::fromStdString(offeredPorts_[i].name));
    }
    Image3->setToolTip(QString::fromLatin1(MakerWebAddress));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Load1);
    PopupMenu1->addAction(Save1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);

    connectHandlers();
    Timer1->start();
}

TForm1::~TForm1() {
    // Children still signal while they are torn down (the port selector ends its editing);
    // no handler may run on a window that is no longer whole.
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

void TForm1::applyLook() {
    const QString sansSerif = QStringLiteral("MS Sans Serif");
    const QColor white(255, 255, 255);
    const QColor navy(0, 0, 128);
    Label1->setFont(Look::PixelFont(sansSerif, 11, false, true));
    Look::SetTextColour(Label1, QColor(128, 0, 255));
    Look::SetColours(Label3, white, QColor(128, 128, 128));
    Label4->setFont(Look::PixelFont(QStringLiteral("MS Serif"), 12, true));
    Look::SetColours(Label4, white, QColor(0, 128, 128));
    Look::SetColours(Label6, white, navy);
    BitBtn1->setFont(Look::PixelFont(sansSerif, 11, true, true));
    Look::SetTextColour(BitBtn1, navy);
    // The Hardware Help tab's pictures scroll on the tab's own face, as the Program tab's sit.
    ScrollBox1->viewport()->setAutoFillBackground(false);
    ScrollBox1Contents->setAutoFillBackground(false);
}

void TForm1::describeForAssistiveTechnology() {
    using namespace AccessibleTexts;
    Image1->setAccessibleName(QString::fromLatin1(BannerName));
    Image1->setAccessibleDescription(QString::fromLatin1(BannerDescription));
    Image3->setAccessibleName(QString::fromLatin1(LogoName) + QString::fromLatin1(MakerWebAddress));
    Image3->setAccessibleDescription(QString::fromLatin1(LogoDescription));
    Image3->setAccessibleRoleAndAction(QAccessible::Link,
                                       QAccessibleActionInterface::pressAction());
    Image2->setAccessibleName(QString::fromLatin1(WiringName));
    Image2->setAccessibleDescription(QString::fromLatin1(WiringDescription));
    Image4->setAccessibleName(QString::fromLatin1(SerialWiringName));
    Image4->setAccessibleDescription(QString::fromLatin1(SerialWiringDescription));
    Image5->setAccessibleName(QString::fromLatin1(BoardWiringName));
    Image5->setAccessibleDescription(QString::fromLatin1(BoardWiringDescription));
    Label6->setAccessibleDescription(QString::fromLatin1(DelayCountDescription));
    // A fixed name, so that the scrolling is not read out at every step; the description holds
    // the whole text.
    Label4->setAccessibleName(QString::fromLatin1(HelpLineName));
    Label4->setAccessibleDescription(QString::fromStdString(FlashHelp::HelpText));
    Label4->setAccessibleRoleAndAction(QAccessible::StaticText,
                                       QAccessibleActionInterface::toggleAction());
}

void TForm1::connectHandlers() {
    const auto on = [this](void (TForm1::*handler)()) {
        return [this, handler] { handle(handler); };
    };
    connect(BitBtn1, &QPushButton::clicked, this, on(&TForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, on(&TForm1::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, on(&TForm1::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, on(&TForm1::BitBtn4Click));
    // Picking from the list and stepping with the arrow keys activate an item; typing edits.
    connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this,
            on(&TForm1::ComboBox1Change));
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, on(&TForm1::ComboBox1Change));
    // Return or leaving the box: a port's other name gives way to its name in the list; a text
    // that names no port stays, for Read card to refuse.
    connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, on(&TForm1::showNamedPort));
    // The grid's Load and Save wait for a read to end, and then work on the image it gave.
    const auto afterRead = [this](void (TForm1::*handler)()) {
        return [this, handler] {
            if (readRunning()) {
                afterRead_ = handler;
            } else {
                handle(handler);
            }
        };
    };
    connect(Load1, &QAction::triggered, this, afterRead(&TForm1::Load1Click));
    connect(Save1, &QAction::triggered, this, afterRead(&TForm1::Save1Click));
    connect(Timer1, &QTimer::timeout, this, on(&TForm1::Timer1Timer));
    connect(Label4, &ClickableLabel::clicked, this, on(&TForm1::Label4Click));
    connect(Image3, &ClickableLabel::clicked, this, on(&TForm1::Image3Click));
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4}) {
        Keyboard::PressOnReturn(button);
    }

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2 &&
            Image2->pixmap(Qt::ReturnByValue).isNull()) {
            Image2->setPixmap(Pictures::Read(QStringLiteral(":/pictures/wiring.png")));
            Image4->setPixmap(Pictures::Read(QStringLiteral(":/pictures/serial_wiring.png")));
            Image5->setPixmap(Pictures::Read(QStringLiteral(":/pictures/board_wiring.png")));
        }
    });

    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
    // The focus starts on the tabs, which belong to the Program tab as much as its page does.
    Keyboard::OnContextMenuKeys(PageControl1, [this] {
        if (PageControl1->currentWidget() == TabSheet1) {
            popupGridMenuAtCurrentCell();
        }
    });
    StringGrid1->viewport()->setMouseTracking(true);
    StringGrid1->viewport()->installEventFilter(this);
}

void TForm1::popupGridMenuAtCurrentCell() {
    const QRect cell = StringGrid1->visualItemRect(StringGrid1->currentItem());
    PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(cell.center()));
    // Opened by a key, the menu starts on its first item, so that Return picks it at once.
    PopupMenu1->setActiveAction(PopupMenu1->actions().constFirst());
}

void TForm1::handle(void (TForm1::*handler)()) {
    ErrorReport::Run(this, [this, handler] { (this->*handler)(); });
}

bool TForm1::event(QEvent* event) {
    // Activation runs once: the focus coming back from a dialog or another program is no start.
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        handle(&TForm1::FormActivate);
    }
    return QWidget::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The read ends at its next bit and its port is put back; what it read is dropped, and a
    // Load or Save waiting for it is not done.
    if (event->isAccepted() && readRunning()) {
        reading_->stop();
        readProgress_->readEnded();
        afterRead_ = nullptr;
    }
}

void TForm1::showEvent(QShowEvent* event) {
    // Once the tabs have laid out their pages, before the window is on the screen.
    WindowFit::Apply(*this);
    QWidget::showEvent(event);
    // Without a window manager nothing else would give the window the focus.
    activateWindow();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1->viewport()) {
        const bool rightButton = (event->type() == QEvent::MouseButtonPress ||
                                  event->type() == QEvent::MouseButtonDblClick ||
                                  event->type() == QEvent::MouseButtonRelease) &&
                                 static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        if (rightButton) {
            // The right button only opens the context menu; it leaves the selection alone.
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = StringGrid1->viewport()->mapTo(
                StringGrid1, static_cast<QMouseEvent*>(event)->pos());
            ErrorReport::Run(this, [this, at] { StringGrid1MouseMove(at.x(), at.y()); });
        } else if (event->type() == QEvent::ToolTip) {
            const QString hint = StringGrid1->toolTip();
            if (hint.isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint,
                                   StringGrid1->viewport());
            }
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormActivate() {
    TickerPos = 0;
    DelayCount = reader::DefaultDelayCount;
    Label6->setText(QString::number(DelayCount));
    Label3->hide();
    PortBase = ports::DefaultPortBase;
    Cells(0, 0) = GridTexts::Corner();
    for (int row = 1; row <= 8; ++row) {
        Cells(0, row) = GridTexts::RowHeader(row);
    }
    for (int column = 1; column <= 8; ++column) {
        Cells(column, 0) = GridTexts::ColumnHeader(column);
    }
}

// A typed name is read as orva-card's --port reads it.
const ports::OfferedPort* TForm1::portInBox() const {
    return ports::OfferedPortNamed(offeredPorts_, ComboBox1->currentText().toStdString());
}

void TForm1::ComboBox1Change() {
    // The box shows the port being read until the read ends.
    if (readRunning()) {
        showCurrentPort();
        return;
    }
    if (const ports::OfferedPort* port = portInBox()) {
        PortBase = port->base;
    }
}

void TForm1::portsChanged() {
    if (!relist_) {
        return;
    }
    if (readRunning()) {
        relistAfterRead_ = true;
        return;
    }
    relistAfterRead_ = false;
    offeredPorts_ = relist_();
    PortBox::Follow(ComboBox1, offeredPorts_);
    // The port chosen is the one the text names, whose number the new list may have changed; a
    // text that names a port that went is refused at Read card, as a typed one is.
    if (const ports::OfferedPort* port = portInBox()) {
        PortBase = port->base;
    }
}

void TForm1::showNamedPort() {
    if (portInBox() != nullptr) {
        showCurrentPort();
    }
}

void TForm1::showCurrentPort() {
    const ports::OfferedPort* port =
        ports::FindOfferedPort(offeredPorts_, static_cast<std::uint16_t>(PortBase));
    if (port == nullptr) {
        return;
    }
    const int item = static_cast<int>(port - offeredPorts_.data());
    if (ComboBox1->currentIndex() != item) {
        ComboBox1->setCurrentIndex(item);
    }
    if (ComboBox1->currentText() != ComboBox1->itemText(item)) {
        ComboBox1->setEditText(ComboBox1->itemText(item));
    }
}

void TForm1::Image3Click() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerWebAddress)));
}

void TForm1::StringGrid1MouseMove(int X, int Y) {
    const auto cell = StringGrid::CellAt(StringGrid1, X, Y);
    if (cell && cell->column >= 1 && cell->row >= 1) {
        StringGrid1->setToolTip(QString::number((cell->row - 1) * 8 + cell->column - 1) +
                                QStringLiteral(". bajt"));
    } else {
        StringGrid1->setToolTip(QString());
    }
}

void TForm1::BitBtn2Click() {
    WriteDataCells(*this, card::CardView::Binary);
}

void TForm1::BitBtn3Click() {
    WriteDataCells(*this, card::CardView::Decimal);
}

void TForm1::BitBtn4Click() {
    WriteDataCells(*this, card::CardView::Hex);
}

bool TForm1::readRunning() const {
    return reading_ != nullptr && reading_->running();
}

void TForm1::BitBtn1Click() {
    // One read at a time: a press during one starts nothing and leaves the focus where it is.
    if (readRunning()) {
        return;
    }
    if (portInBox() == nullptr) {
        // A board plugged in a moment ago, before the system's word of it reached the window,
        // or where the system sends none.
        portsChanged();
    }
    if (portInBox() == nullptr) {
        ports::RefuseUnoffered(ComboBox1->currentText().toStdString(), offeredPorts_);
    }
    showCurrentPort();
    if (reading_ == nullptr) {
        makeReadParts();
    }
    reading_->start(static_cast<std::uint16_t>(PortBase), DelayCount);
    readProgress_->readStarted();
}

void TForm1::makeReadParts() {
    reading_ = new CardReadThread(openPort_, this);
    connect(reading_, &CardReadThread::finished, this, &TForm1::readEnded);
    readProgress_ = new ReadProgressBar([this] { return reading_->bitsRead(); }, TabSheet1);
    readProgress_->setObjectName(QStringLiteral("ReadProgress"));
    readProgress_->setAccessibleName(QString::fromLatin1(AccessibleTexts::ReadProgressName));
    // Where the credit it is reading will stand, as far as the delay count.
    readProgress_->setGeometry(8, 232, 289, 13);
}

void TForm1::readEnded() {
    readProgress_->readEnded();
    if (relistAfterRead_) {
        portsChanged();
    }
    const auto afterRead = std::exchange(afterRead_, nullptr);
    if (reading_->outcome().error == nullptr) {
        handle(&TForm1::showRead);
        if (afterRead != nullptr) {
            handle(afterRead);
        }
        return;
    }
    // A Save or Load that waited for a failed read would work on the image from before it.
    QString dropped;
    if (afterRead == &TForm1::Save1Click) {
        dropped =
            QStringLiteral("The Save chosen during the read was not done: nothing was saved.");
    } else if (afterRead == &TForm1::Load1Click) {
        dropped =
            QStringLiteral("The Load chosen during the read was not done: nothing was loaded.");
    }
    ErrorReport::Run(
        this, [this] { std::rethrow_exception(reading_->outcome().error); }, dropped);
}

void TForm1::showRead() {
    const CardReadThread::Outcome& outcome = reading_->outcome();
    Card = outcome.image;
    const QString separator(QLocale::system().decimalPoint());
    Label1->setText(QString::fromStdString(
        reader::CreditLabelText(outcome.creditUnits, separator.toStdString())));
    Label1->adjustSize();
    BitBtn2->click();
}

bool TForm1::askLoadConfirmation() {
    // No parent, so the box is centred on the screen.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Sigurno hoces ucitavanje?"));
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void TForm1::Load1Click() {
    if (OpenDialog1 == nullptr) {
        OpenDialog1 = FileDialogs::CreateOpenDialog(this);
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    }
    const QString name = FileDialogs::Choose(OpenDialog1, lastOpened_);
    if (name.isEmpty() || !askLoadConfirmation()) {
        return;
    }
    // The core takes names as UTF-8 on every system; encodeName would give Windows' ANSI page.
    const std::uint64_t size = card::LoadCardFile(name.toUtf8().toStdString(), Card);
    BitBtn4->click();
    const std::string note = card::LoadedSizeNote(size);
    if (!note.empty()) {
        QMessageBox::information(this, QString::fromLatin1(ErrorReport::ApplicationTitle),
                                 QString::fromStdString(note));
    }
}

void TForm1::Save1Click() {
    if (SaveDialog1 == nullptr) {
        SaveDialog1 = FileDialogs::CreateSaveDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    }
    const QString name = FileDialogs::Choose(SaveDialog1, lastSaved_);
    if (name.isEmpty()) {
        return;
    }
    card::SaveCardFile(name.toUtf8().toStdString(), Card);
}

void TForm1::Timer1Timer() {
    // As when the read held the window: the help line stands still, and goes on at the next
    // tick after it, with none caught up.
    if (readRunning()) {
        return;
    }
    const FlashHelp::Tick tick = FlashHelp::Step(TickerPos);
    TickerPos = tick.nextPos;
    Label4->setText(QString::fromStdString(tick.labelText));
}

void TForm1::Label4Click() {
    if (Timer1->isActive()) {
        Timer1->stop();
    } else {
        Timer1->start();
    }
}
