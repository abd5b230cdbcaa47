// The form the login-password change and reset screens are built on.
// Opens nothing itself; each screen opens and closes as its own file says.
#include "account/LMLoginPassFormViewController.h"

#include <QMouseEvent>

#include "platform/NavigationController.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"

// Only the title is stored here; views come later from viewDidLoad, because the margins are
// computed there from width().
LMLoginPassFormViewController::LMLoginPassFormViewController(const QString& title, QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_formTitle(title)
{}

LMLoginPassFormViewController::~LMLoginPassFormViewController() = default;

void LMLoginPassFormViewController::viewDidLoad()
{
    LMNaviBaseViewController::viewDidLoad();
    setTitle(m_formTitle);
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    // Margins follow the screen ratio. With a ratio of 1 on a view 320 wide, m_leftWidth = 10 and
    // m_textFieldWidth = 300, the same as the header's defaults.
    m_leftWidth = 10 * LMDevice::screenBLWithWidth();
    m_textFieldWidth = width() - 2 * m_leftWidth;
    m_textFieldHeight = 40 * LMDevice::screenBLWithHeight();
    // createForm must run after these measurements, because subclasses lay their fields out with
    // them.
    createForm();
}

void LMLoginPassFormViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
}

void LMLoginPassFormViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // This runs on both covering and closing: the keyboard is closed first, then every registered
    // field is emptied.
    goOrigionalAction();
}

void LMLoginPassFormViewController::mousePressEvent(QMouseEvent* event)
{
    allResignFirstResponder();
    event->accept();
}

// The fields are held as QPointer so goOrigionalAction skips any edit already destroyed. The same
// ordered list also builds the Tab chain that ends at submit.
void LMLoginPassFormViewController::setFormFields(std::initializer_list<QLineEdit*> fields, QAbstractButton* submit)
{
    for (QLineEdit* edit : fields)
        m_formFields.append(edit);
    LMAccountScreens::chainTab(QList<QLineEdit*>(fields), submit);
}

void LMLoginPassFormViewController::allResignFirstResponder()
{
    LMAccountScreens::closeKeyboard(this);
}

void LMLoginPassFormViewController::goOrigionalAction()
{
    allResignFirstResponder();
    for (const QPointer<QLineEdit>& edit : std::as_const(m_formFields)) {
        if (edit)
            edit->clear();
    }
}

void LMLoginPassFormViewController::showToast(const QString& text)
{
    // Unlike the login screen, the toast here is placed at a fixed 30 and does not follow the
    // keyboard height.
    LMTool::sharedServer().showNSStringWithContentView(this, text, 30);
}
