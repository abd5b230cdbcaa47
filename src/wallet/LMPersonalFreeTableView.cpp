/*
 * A scroll area laid out as a grouped table. Section 0 holds the switch row, section 1 one row per
 * password-free choice, and section 2 the custom-amount row, with two headers and a confirm button
 * placed by hand. reloadData rebuilds the choice rows from the given texts and ticks and sets
 * whether sections 1 and 2 exist. layoutRows then stacks everything top to bottom, scaled by f.
 * Each row tap is reported as didSelectRow with its section and row.
 */
#include "wallet/LMPersonalFreeTableView.h"

#include <QLabel>
#include <QScrollBar>

#include "services/LMTool.h"

namespace {
const QString kChoiceIdentifier = QStringLiteral("safeAvoidPassUITableViewCell");
} // namespace

LMPersonalFreeTableView::LMPersonalFreeTableView(double f, QWidget* parent)
    : QScrollArea(parent)
    , m_f(f)
{
    setObjectName(QStringLiteral("contentTableView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget is sized by layoutRows rather than by the area, so its height follows the
    // rows.
    setWidgetResizable(false);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #f4f4f4; }"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("tableContent"));
    setWidget(m_content);

    m_switchCell = new LMPersonalFreeCell(QStringLiteral("safeAvoidPassUITableViewCell2"), m_content);
    connect(m_switchCell, &LMPersonalFreeCell::tapped, this, [this] { emit didSelectRow(0, 0); });
    m_choiceHeader = makeHeader(QStringLiteral("选择免密金额"));
    m_customHeader = makeHeader(QStringLiteral("自定义免密金额"));
    m_customCell = new LMPersonalFreeCell(QStringLiteral("safeAvoidPassUITableViewCell1"), m_content);
    connect(m_customCell, &LMPersonalFreeCell::tapped, this, [this] { emit didSelectRow(2, 0); });

    m_doneButton = new QPushButton(QStringLiteral("确定"), m_content);
    m_doneButton->setObjectName(QStringLiteral("doneButton"));
    m_doneButton->setFocusPolicy(Qt::NoFocus);
    m_doneButton->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    m_doneButton->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(45, 166, 236); color: #ffffff; border: none; }"));
    layoutRows();
}

QLabel* LMPersonalFreeTableView::makeHeader(const QString& text)
{
    auto* label = new QLabel(text, m_content);
    label->setObjectName(QStringLiteral("sectionHeader"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    label->setStyleSheet(QStringLiteral("QLabel { color: rgb(102, 102, 102); background: transparent; }"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

int LMPersonalFreeTableView::numberOfRowsInSection(int section) const
{
    if (section == 0)
        return 1;
    if (!m_on)
        return 0;
    if (section == 1)
        return static_cast<int>(m_choiceCells.size());
    // Sections past 2 have no rows, and with the switch off only section 0 has one.
    return section == 2 ? 1 : 0;
}

LMPersonalFreeCell* LMPersonalFreeTableView::cellForRow(int section, int row) const
{
    // Out-of-range rows, and sections 1 and 2 while off, give null.
    if (row < 0 || row >= numberOfRowsInSection(section))
        return nullptr;
    if (section == 0)
        return m_switchCell;
    if (section == 1)
        return m_choiceCells.at(row);
    return m_customCell;
}

void LMPersonalFreeTableView::reloadData(bool on, const QStringList& choiceTexts, const QList<bool>& ticks)
{
    m_on = on;
    // Old choice rows are deleted outright and replaced, so a raw cell pointer taken from
    // cellForRow before a reload is no longer valid after it.
    for (const QPointer<LMPersonalFreeCell>& cell : std::as_const(m_choiceCells))
        delete cell.data();
    m_choiceCells.clear();
    if (on) {
        for (int row = 0; row < choiceTexts.size(); ++row) {
            auto* cell = new LMPersonalFreeCell(kChoiceIdentifier, m_content);
            QLabel* label = cell->textLabel();
            label->setText(choiceTexts.at(row));
            label->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
            label->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; }"));
            // A tick list shorter than the texts leaves the remaining rows unticked.
            cell->setCheckmark(row < ticks.size() && ticks.at(row));
            // row is captured by value, so each cell reports its own index.
            connect(cell, &LMPersonalFreeCell::tapped, this, [this, row] { emit didSelectRow(1, row); });
            m_choiceCells.append(cell);
        }
    }
    layoutRows();
}

void LMPersonalFreeTableView::layoutRows()
{
    // Before the viewport has a width, the area's own width is used.
    const int w = viewport()->width() > 0 ? viewport()->width() : width();
    const double rowHeight = 48 * m_f;
    const double headerHeight = 30 * m_f;
    double y = 0;
    m_switchCell->setGeometry(QRectF(0, y, w, rowHeight).toRect());
    y += rowHeight;
    for (QWidget* sectionPart : {static_cast<QWidget*>(m_choiceHeader), static_cast<QWidget*>(m_customHeader),
                                 static_cast<QWidget*>(m_customCell), static_cast<QWidget*>(m_doneButton)})
        sectionPart->setVisible(m_on);
    if (m_on) {
        m_choiceHeader->setGeometry(QRectF(10 * m_f, y, w - 20 * m_f, headerHeight).toRect());
        y += headerHeight;
        for (const QPointer<LMPersonalFreeCell>& cell : std::as_const(m_choiceCells)) {
            cell->setGeometry(QRectF(0, y, w, rowHeight).toRect());
            cell->show();
            y += rowHeight;
        }
        m_customHeader->setGeometry(QRectF(10 * m_f, y, w - 20 * m_f, headerHeight).toRect());
        y += headerHeight;
        m_customCell->setGeometry(QRectF(0, y, w, rowHeight).toRect());
        y += rowHeight;
        // For example, with f = 1, the switch on and three choices: 48 + 30 + 144 + 30 + 48 brings
        // y to 300, the button sits at 307 and is 35 high, and the content ends at 360.
        m_doneButton->setGeometry(QRectF(10 * m_f, y + 7 * m_f, w - 20 * m_f, 35 * m_f).toRect());
        y += 60 * m_f;
    }
    // With the switch off the content is 48 × f high; the floor of 1 keeps it from being empty.
    m_content->resize(w, qMax(qRound(y), 1));
}

void LMPersonalFreeTableView::scrollToRowHolding(QWidget* widget)
{
    for (int section = 0; section < numberOfSections(); ++section) {
        for (int row = 0; row < numberOfRowsInSection(section); ++row) {
            LMPersonalFreeCell* cell = cellForRow(section, row);
            if (cell && widget && cell->isAncestorOf(widget)) {
                // The row holding the widget is centred in the viewport, clamped at the top; a
                // widget in no row leaves the scroll unchanged.
                const int middle = cell->y() + cell->height() / 2 - viewport()->height() / 2;
                verticalScrollBar()->setValue(qMax(0, middle));
                return;
            }
        }
    }
}

void LMPersonalFreeTableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Rows are laid out again on resize because each takes the viewport's width.
    layoutRows();
}
