// The destination search: places of the city matching the typed text, with their distance, paged.
// Opens nothing; the chosen place goes back to the map screen, which this screen then returns to.
#include "map/LMNearbySearchViewController.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/Config.h"
#include "platform/MapServices.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMLog.h"
#include "services/LMTool.h"

namespace {

const QString kGrey = QStringLiteral("color: rgb(127, 127, 127);");
const QString kLoadMore = QStringLiteral("上拉加载更多");
const QString kLoading = QStringLiteral("正在加载…");

QLabel* rowLabel(QWidget* row, int tag, const QRect& frame, double fontSize, const QString& style, const QString& text)
{
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    label->setStyleSheet(style);
    label->setGeometry(frame);
    platform::setTag(label, tag);
    return label;
}

} // namespace

LMNearbySearchViewController::LMNearbySearchViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMNearbySearchViewController::~LMNearbySearchViewController()
{
    if (m_search)
        m_search->setDelegate(nullptr);
}

void LMNearbySearchViewController::viewDidLoad()
{
    LMNaviBaseViewController::viewDidLoad();
    const int screenWidth = platform::Config::shared().screenSize().width();

    m_table = new QScrollArea(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setWidgetResizable(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are laid out to the screen's width, as on the phone, where the bar shows only while moving.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setAttribute(Qt::WA_StyledBackground);
    m_rows->setStyleSheet(QStringLiteral("#rows { background: white; }"));
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    // Pull-up on a desktop: the list's end reached by scrolling, or a click on its last line.
    auto* footer = new QPushButton(kLoadMore, m_rows);
    footer->setObjectName(QStringLiteral("loadMoreFooter"));
    footer->setFlat(true);
    footer->setStyleSheet(QStringLiteral("border: none; ") + kGrey);
    footer->setFixedHeight(40);
    footer->hide();
    connect(footer, &QPushButton::clicked, this, &LMNearbySearchViewController::loadMore);
    m_rowLayout->addWidget(footer);
    m_rowLayout->addStretch(1);
    m_table->setWidget(m_rows);
    m_table->viewport()->installEventFilter(this);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = m_table->verticalScrollBar();
        if (bar->maximum() > 0 && value == bar->maximum())
            loadMore();
    });
    // Pull-down on a desktop: the refresh key.
    auto* refreshAction = new QAction(QStringLiteral("刷新"), this);
    refreshAction->setObjectName(QStringLiteral("refreshAction"));
    refreshAction->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    // The search field lives on the navigation bar, outside this screen: the key works window-wide
    // while this screen is shown.
    refreshAction->setShortcutContext(Qt::WindowShortcut);
    connect(refreshAction, &QAction::triggered, this, &LMNearbySearchViewController::refresh);
    addAction(refreshAction);

    platform::MapServices::setApiKey(platform::MapServices::apiKey());
    m_search = platform::PlaceSearch::create();
    m_search->setDelegate(this);

    m_searchBar = new QLineEdit;
    m_searchBar->setObjectName(QStringLiteral("sBar"));
    m_searchBar->setPlaceholderText(QStringLiteral("搜索目的地"));
    m_searchBar->setFont(LMTool::sharedServer().fontsCustomWithSize(13, 0));
    m_searchBar->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #d0d0d0; border-radius: 5px; padding: 0 6px; }"));
    m_searchBar->setClearButtonEnabled(true);
    m_searchBar->resize(screenWidth - 90, 30);
    connect(m_searchBar, &QLineEdit::textChanged, this, &LMNearbySearchViewController::textDidChange);
    connect(m_searchBar, &QLineEdit::returnPressed, m_searchBar, &QLineEdit::clearFocus);
    m_titleBox.setBox(m_searchBar);

    m_currentPage = 1;
    m_pageCount = 20;
    m_table->setGeometry(rect());
}

void LMNearbySearchViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    setTitle(QString());
    const int barWidth = navigationController() ? navigationController()->width() : width();
    const int status = navigationController() ? int(statusHeight()) : 0;
    const int fieldWidth = m_searchBar->width();
    m_titleBox.show(this, QRect((barWidth - fieldWidth) / 2, status + 7, fieldWidth, 30));
    m_searchBar->setFocus();
    m_table->setGeometry(rect());
}

void LMNearbySearchViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    m_titleBox.hide();
}

void LMNearbySearchViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    if (m_table)
        m_table->setGeometry(rect());
}

QWidget* LMNearbySearchViewController::tableView() const
{
    return m_table;
}

QWidget* LMNearbySearchViewController::rowAt(int index) const
{
    if (!m_rowLayout || index < 0 || index >= m_rowLayout->count() - 2)
        return nullptr;
    return m_rowLayout->itemAt(index)->widget();
}

bool LMNearbySearchViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A tap anywhere puts the keyboard away; the tap still reaches the rows.
    if (event->type() == QEvent::MouseButtonPress && m_searchBar)
        m_searchBar->clearFocus();
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* row = qobject_cast<QWidget*>(watched);
        if (row && mouse->button() == Qt::LeftButton && row->property("placeIndex").isValid() &&
            row->rect().contains(mouse->position().toPoint())) {
            didSelectRow(row->property("placeIndex").toInt());
            return true;
        }
    }
    return LMNaviBaseViewController::eventFilter(watched, event);
}

void LMNearbySearchViewController::textDidChange()
{
    m_currentPage = 1;
    m_resultCount = 0;
    m_arrayData.clear();
    reloadData();
    searchData();
}

void LMNearbySearchViewController::refresh()
{
    m_refreshing = true;
    textDidChange();
}

void LMNearbySearchViewController::loadMore()
{
    // One page at a time, only below rows already shown, and none past the last result.
    if (m_loadingMore || m_refreshing || m_arrayData.isEmpty() || m_arrayData.size() >= m_resultCount)
        return;
    m_loadingMore = true;
    if (auto* footer = m_rows->findChild<QPushButton*>(QStringLiteral("loadMoreFooter")))
        footer->setText(kLoading);
    ++m_currentPage;
    searchData();
}

void LMNearbySearchViewController::stopRefreshControls()
{
    m_refreshing = false;
    m_loadingMore = false;
    if (auto* footer = m_rows ? m_rows->findChild<QPushButton*>(QStringLiteral("loadMoreFooter")) : nullptr)
        footer->setText(kLoadMore);
}

void LMNearbySearchViewController::searchData()
{
    const QString text = m_searchBar->text();
    if (text.isEmpty()) {
        ++m_serial; // whatever is still on its way belongs to text no longer there
        stopRefreshControls();
        return;
    }
    platform::PlaceSearchRequest request;
    request.keywords = text;
    request.city = kCity;
    request.types = kTypes;
    request.offset = m_pageCount;
    request.page = m_currentPage;
    request.cityLimit = true;
    request.requireExtension = true;
    request.requireSubPOIs = true;
    request.serial = ++m_serial;
    m_search->searchKeywords(request);
}

bool LMNearbySearchViewController::isCurrent(const platform::PlaceSearchRequest& request) const
{
    // Two searches can ask the same text and page (a keystroke undone, a refresh while a page is on its
    // way): only the latest one sent is current.
    return m_searchBar && request.serial == m_serial;
}

void LMNearbySearchViewController::onPlaceSearchDone(platform::PlaceSearch*,
                                                     const platform::PlaceSearchRequest& request,
                                                     const platform::PlaceSearchResponse& response)
{
    // An answer to an older keystroke or page would mix its places into the current list.
    if (!isCurrent(request))
        return;
    stopRefreshControls();
    m_resultCount = response.count;
    if (response.places.isEmpty()) {
        reloadData();
        return;
    }
    QList<platform::Place> places;
    places.reserve(response.places.size());
    const platform::MapPoint from = platform::GeoMath::mapPointForCoordinate(m_locationCoord);
    for (platform::Place place : response.places) {
        LMLog::printfNSLog(QStringLiteral(" address is ") + place.address, 1);
        const platform::MapPoint to =
            platform::GeoMath::mapPointForCoordinate({double(place.latitude), double(place.longitude)});
        place.distance = QString::asprintf("%0.2f", platform::GeoMath::metersBetween(from, to) / 1000);
        places.append(place);
    }
    addRowData(places);
    reloadData();
}

void LMNearbySearchViewController::onPlaceSearchFailed(platform::PlaceSearch*,
                                                       const platform::PlaceSearchRequest& request, const QString&)
{
    // Nothing is shown for a failed search; the list stays and the controls stop. A page that never
    // came is asked for again by the next pull-up.
    if (!isCurrent(request))
        return;
    if (request.page > 1)
        --m_currentPage;
    stopRefreshControls();
}

void LMNearbySearchViewController::addRowData(const QList<platform::Place>& places)
{
    m_arrayData.append(places);
}

QWidget* LMNearbySearchViewController::makeRow(int index, const platform::Place& place)
{
    const int screenWidth = platform::Config::shared().screenSize().width();
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("cell"));
    row->setFixedHeight(kRowHeight);
    row->setCursor(Qt::PointingHandCursor);
    row->setProperty("placeIndex", index);
    rowLabel(row, 100, QRect(15, 0, screenWidth - 100, 25), 14, QStringLiteral("color: black;"), place.name);
    rowLabel(row, 200, QRect(15, 25, screenWidth - 85, 25), 12, kGrey, place.address);
    auto* distance = rowLabel(row, 300, QRect(15 + screenWidth - 85, 0, 70, kRowHeight), 11, kGrey,
                              place.distance + QStringLiteral("km"));
    distance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    distance->setGeometry(screenWidth - 80, 0, 70, kRowHeight);
    auto* line = new QWidget(row);
    line->setStyleSheet(QStringLiteral("background: #e5e5e5;"));
    line->setGeometry(15, kRowHeight - 1, screenWidth - 15, 1);
    row->installEventFilter(this);
    return row;
}

void LMNearbySearchViewController::reloadData()
{
    if (!m_rowLayout)
        return;
    // Rows before the footer and the stretch; the list only grows between two empties.
    int shown = m_rowLayout->count() - 2;
    while (shown > m_arrayData.size()) {
        QLayoutItem* item = m_rowLayout->takeAt(--shown);
        delete item->widget();
        delete item;
    }
    for (; shown < m_arrayData.size(); ++shown)
        m_rowLayout->insertWidget(shown, makeRow(shown, m_arrayData.at(shown)));
    if (auto* footer = m_rows->findChild<QPushButton*>(QStringLiteral("loadMoreFooter")))
        footer->setVisible(!m_arrayData.isEmpty() && m_arrayData.size() < m_resultCount);
}

void LMNearbySearchViewController::didSelectRow(int index)
{
    if (index < 0 || index >= m_arrayData.size())
        return;
    LMNearbySearchViewControllerDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    const platform::Place place = m_arrayData.at(index);
    delegate->didMapPoi(place);
    leaveScreen();
}
