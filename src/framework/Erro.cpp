/*
 * Turns an exception into a message the user can read, shows it in a frameless modal box and keeps
 * its technical text ready for the clipboard. Translate first offers the error to a registered
 * marker handler; otherwise it stores the technical form in sMensagemTecnica, asks the database
 * for a wording and fills Memo1 before the dialog appears. The copy command later reads Memo1 and
 * sMensagemTecnica together, so both must belong to the same error. The constructor builds the
 * controls and their handlers once, while showEvent places the window and sets the focus at each
 * showing.
 */
#include "framework/Erro.h"
#include "framework/MarkedErrors.h"
#include "platform/db/DatabaseError.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>

TF_Erro* F_Erro = nullptr;

namespace {

QString dataBase() {
    return QStringLiteral("Data_Base");
}
constexpr QColor navy(0, 0, 128);

// The background: white, a navy frame and a pale strip under the icon column.
QPixmap backgroundPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 150, size.height()), QColor(0xE8, 0xEE, 0xF8));
    painter.setPen(QPen(navy, 2));
    // The pen is two pixels wide and centred on its path, so the rectangle is inset by one pixel
    // to keep the whole frame inside the picture.
    painter.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)));
    painter.setPen(QPen(QColor(0xB0, 0xC0, 0xE0), 1));
    // At the dialog's width of 479 this rule runs from x 159 to 464, the left and right edges of
    // Memo1, and lies just above its top at 71. Moving the memo means moving the rule.
    painter.drawLine(159, 64, size.width() - 15, 64);
    return picture;
}

// The icon: a red disc with a white exclamation mark, on a transparent ground.
QPixmap iconPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc leaves a margin of three pixels along the shorter side. For the 53 x 57 label the
    // side is 47 and the disc starts at (3, 5), which puts cx at 26; the odd widths 7 and 9 below
    // keep the bar and the dot centred on that column.
    const int side = std::min(size.width(), size.height()) - 6;
    const QRect disc((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC0, 0x20, 0x20));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::white);
    const int cx = disc.center().x();
    painter.drawRoundedRect(QRect(cx - 3, disc.top() + 9, 7, side / 2), 3, 3);
    painter.drawEllipse(QRect(cx - 4, disc.bottom() - 15, 9, 9));
    return picture;
}

QString messageOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(backgroundPicture(size()));
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    // The picture covers the whole window, so it has to stay beneath the other controls.
    Image1->lower();

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(iconPicture(Image2->size()));
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The message wraps at the box's width, so a horizontal bar would only hide a line.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont memoFont(QStringLiteral("MS Sans Serif"));
    memoFont.setPixelSize(11);
    Memo1->setFont(memoFont);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, navy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);
    Memo1->setFocusPolicy(Qt::StrongFocus);

    SpeedButton1 = new platform::SpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFixedSize(100, 25);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setClickHandler([this] { SpeedButton1Click(); });

    PopupMenu1 = new platform::ContextMenu(this, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"),
                                                  QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setClickHandler([this] { Copiarinformaestcnicas1Click(); });
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"),
                                  QKeySequence(Qt::Key_Return));
    Fechar1->setClickHandler([this] { SpeedButton1Click(); });
    PopupMenu1->attachTo(Memo1);

    setFocusProxy(Memo1);
    platform::assignAccessibleNames(*this);
}

TF_Erro::~TF_Erro() = default;

// The target is the screen's centre minus the window's own centre: on a free area of 1920 x 1040
// at the origin, (959, 519) - (239, 103) gives (720, 416). Focus goes to Memo1 after the base
// class has handled the event.
void TF_Erro::showEvent(QShowEvent* event) {
    // Centred on the screen it appears on.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    Memo1->setFocus();
}

void TF_Erro::Translate(QObject* /*sender*/, const std::exception& error) {
    const QString message = messageOf(error);
    // This test comes before anything is stored, so an error taken by a handler leaves the text of
    // the last displayed error in place for the copy command.
    if (const framework::MarkedErrorHandler handler = framework::markedErrorHandler(message)) {
        handler(error);
        return;
    }
    // A typed value the layer could not read is worded in the user's language; the
    // database's patterns see its English technical form, as they always have.
    const auto* conversion = dynamic_cast<const dbaccess::ConversionError*>(&error);
    const QString technical = conversion ? conversion->technical() : message;
    // Stored before the query runs, so the technical copy is right even when the wording fails.
    sMensagemTecnica = technical;
    QString shown;
    try {
        dbaccess::Query query(dataBase());
        query.setSqlText(QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // Bound as a parameter, so quotes inside the error text cannot break the statement.
        query.paramByName(QStringLiteral("1")).setValue(technical);
        query.open();
        shown = query.fieldByName(QStringLiteral("mensagem")).asString();
        // An answer equal to the technical text means the function passed it through unchanged.
        // For a conversion error the user then gets what() instead of the technical form; for
        // other errors the two texts are the same and no swap is needed.
        if (conversion && shown == technical) shown = message; // no pattern worded it
    } catch (const std::exception&) {
        // The database cannot word it (or cannot be reached): the raw text still tells
        // the user what went wrong, and is what the technical copy holds anyway.
        shown = message;
    }
    Memo1->setPlainText(shown);
    platform::Application::instance().showModal(*this);
}

void TF_Erro::SpeedButton1Click() {
    platform::Application::setModalResult(*this, QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QString text = QStringLiteral("****** Mensagem Exibida ******\n");
    const QString shown = Memo1->toPlainText();
    // Splitting an empty string yields one empty item, which would add a blank line, hence the
    // test. A message of "A" and "B" on two lines gives the heading, A, B, two blank lines and
    // then the technical heading.
    if (!shown.isEmpty()) {
        for (const QString& line : shown.split(QLatin1Char('\n')))
            text += line + QLatin1Char('\n');
    }
    text += QLatin1Char('\n'); // the shown message as one more line
    text += QLatin1Char('\n');
    text += QStringLiteral("****** Mensagem Técnica ******\n");
    text += sMensagemTecnica + QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text);
}
