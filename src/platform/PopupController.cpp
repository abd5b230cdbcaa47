/*
 * Shows a root screen on a card in the middle of the window, over a translucent backdrop painted
 * dark. loadView builds the card and a NavigationController around the root, then placeCard sizes
 * and centres the card. The size comes from properties stored on the root controller, and
 * resizeEvent runs placeCard again on every resize. A press outside the card, or Escape, calls
 * dismiss, which starts the dismissal only once.
 */
#include "platform/PopupController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"

namespace platform {

namespace {
// Property names under which the sizes are stored on the controller itself, so any ViewController
// can carry them without a field of its own.
const char* const kUpright = "contentSizeInPopup";
const char* const kLandscape = "landscapeContentSizeInPopup";
} // namespace

PopupController::PopupController(ViewController* rootViewController, QWidget* parent)
    : ViewController(parent)
    , m_root(rootViewController)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setAutoFillBackground(false);
    // Lets paintEvent's partly transparent fill show the presenter beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("popupController"));
    // Strong focus is needed for keyPressEvent to receive Escape.
    setFocusPolicy(Qt::StrongFocus);
}

PopupController::~PopupController() = default;

void PopupController::setContentSizeInPopup(ViewController* controller, const QSize& upright, const QSize& landscape)
{
    controller->setProperty(kUpright, upright);
    controller->setProperty(kLandscape, landscape);
}

QSize PopupController::contentSizeInPopup(const ViewController* controller, bool landscape)
{
    return controller->property(landscape ? kLandscape : kUpright).toSize();
}

void PopupController::loadView()
{
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("popupCard"));
    m_navigation = new NavigationController(m_root, m_card);
    m_navigation->show();
    placeCard();
}

ViewController* PopupController::childViewControllerForAppearance() const
{
    return m_navigation;
}

void PopupController::placeCard()
{
    if (!m_card || !m_root)
        return;
    // Orientation comes from the popup's own shape: an 800x600 popup reads the landscape size.
    QSize content = contentSizeInPopup(m_root, width() > height());
    // An unset property yields an invalid QSize, which counts as empty. The fallback for a 400x900
    // popup is 360x300.
    if (content.isEmpty())
        content = QSize(width() - 40, height() / 3);
    const int w = qMin(content.width(), qMax(0, width() - 20));
    // The stored size excludes the title bar, so its height is added. Both sides are then capped
    // at the popup's size less 20, and qMax keeps the cap at least 0 in tiny windows.
    const int h = qMin(content.height() + NavigationBar::barHeight, qMax(0, height() - 20));
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    m_navigation->setGeometry(m_card->rect());
}

void PopupController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    placeCard();
}

void PopupController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

void PopupController::mousePressEvent(QMouseEvent* event)
{
    // The card is a child of this widget, so its geometry and the press position share the same
    // coordinates.
    if (m_card && !m_card->geometry().contains(event->position().toPoint()))
        dismiss();
}

void PopupController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        dismiss();
    else
        ViewController::keyPressEvent(event);
}

void PopupController::dismiss()
{
    // The flag is never cleared, so further presses or keys after the first do nothing.
    if (m_dismissing)
        return;
    m_dismissing = true;
    dismissViewController(true);
}

} // namespace platform
