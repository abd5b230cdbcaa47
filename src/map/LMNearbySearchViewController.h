#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "map/LMNearbySearchViewControllerDelegate.h"
#include "map/LMNearbyTitleBox.h"
#include "platform/GeoMath.h"
#include "platform/PlaceSearch.h"
#include "ui/LMNaviBaseViewController.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The destination search: the city's places matching the typed text, page by page, with their
// distance from the driver; the chosen place goes back to the map.
class LMNearbySearchViewController : public LMNaviBaseViewController, public platform::PlaceSearchDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    static inline const QString kCity = QStringLiteral("澄岚市");
    static inline const QString kTypes =
        QStringLiteral("050000|060000|070000|080000|090000|100000|110000|120000|130000|140000|150000|160000|170000");

    explicit LMNearbySearchViewController(QWidget* parent = nullptr);
    ~LMNearbySearchViewController() override;

    platform::Coordinate locationCoord() const { return m_locationCoord; }
    void setLocationCoord(const platform::Coordinate& coordinate) { m_locationCoord = coordinate; }
    LMNearbySearchViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMNearbySearchViewControllerDelegate* delegate) { m_delegate = delegate; }

    // One search for the current text and page; none for an empty text.
    void searchData();
    void addRowData(const QList<platform::Place>& places);

    // Pull-down: the first page again. Pull-up: the next page.
    void refresh();
    void loadMore();
    bool isRefreshing() const { return m_refreshing; }
    bool isLoadingMore() const { return m_loadingMore; }

    const QList<platform::Place>& arrayData() const { return m_arrayData; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    QLineEdit* sBar() const { return m_searchBar; }
    QWidget* tableView() const;
    // The row widget showing place `index`, null when none.
    QWidget* rowAt(int index) const;
    void didSelectRow(int index);

    // PlaceSearchDelegate
    void onPlaceSearchDone(platform::PlaceSearch* search, const platform::PlaceSearchRequest& request,
                           const platform::PlaceSearchResponse& response) override;
    void onPlaceSearchFailed(platform::PlaceSearch* search, const platform::PlaceSearchRequest& request,
                             const QString& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textDidChange();
    void stopRefreshControls();
    void reloadData();
    QWidget* makeRow(int index, const platform::Place& place);
    // The answer belongs to the search asked last (same text and page).
    bool isCurrent(const platform::PlaceSearchRequest& request) const;

    QLineEdit* m_searchBar = nullptr;
    LMNearbyTitleBox m_titleBox;
    QScrollArea* m_table = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QList<platform::Place> m_arrayData;
    int m_currentPage = 1;
    int m_resultCount = 0; // places matching over all pages, as the last answer said
    int m_serial = 0;      // the number of the latest search sent: only its end is shown
    int m_pageCount = 20;
    platform::Coordinate m_locationCoord;
    WeakDelegate::Pointer<LMNearbySearchViewControllerDelegate> m_delegate;
    std::unique_ptr<platform::PlaceSearch> m_search;
    bool m_refreshing = false;
    bool m_loadingMore = false;
};
