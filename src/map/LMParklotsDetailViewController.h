#pragma once

#include <QPointer>

#include <optional>

#include "map/BerthSection.h"
#include "map/LMParklotsForTAVL.h"
#include "platform/GeoMath.h"
#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"

class LMNaviGuidance;
class QLabel;
class QScrollArea;

namespace platform {
class ProgressRingView;
}

// One lot: its name and distance, its free and total berths as a ring, and the charging rules of its
// berth section; a bottom bar opens the route preview or drives there under spoken guidance.
class LMParklotsDetailViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int ringDelayMs = 1000;
    static constexpr int bottomBarHeight = 40;

    explicit LMParklotsDetailViewController(QWidget* parent = nullptr);
    ~LMParklotsDetailViewController() override;

    const std::optional<LMParklotsForTAVL>& parklotsForTAVL() const { return m_parklotsForTAVL; }
    void setParklotsForTAVL(const LMParklotsForTAVL& lot) { m_parklotsForTAVL = lot; }
    platform::Coordinate locationCoord() const { return m_locationCoord; }
    void setLocationCoord(const platform::Coordinate& coordinate) { m_locationCoord = coordinate; }
    const std::optional<BerthSection>& berthSection() const { return m_berthSection; }
    float scaleWidth() const { return m_scaleWidth; }
    LMNaviGuidance* guidance() const { return m_guidance; }

    void requestBerthSection();
    void routePlanning();
    void naviBtnAction();
    void routeCalWithStartLat(float startLat, float startLon, float endLat, float endLon);
    void returnBtnAction() override;

    // A rule row's "HH:mm-HH:mm" window; its fee is the rule's shownFeeText.
    static QString timeText(const BerthRule& rule);
    // "free/total" with the run "free/" coloured and larger (our own numbers only, no server text).
    static QString berthCountText(int emptyNum, int totalNum);
    // The ring's fill for a lot: free over total, 0 for a total of 0, within [0, 1].
    static double occupancyProgress(int emptyNum, int totalNum);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void makeBottomBar();
    void makeTable();
    void reloadData();
    QWidget* lotRow(QWidget* parent);
    QWidget* ruleRow(QWidget* parent, const BerthRule& rule, int y);

    std::optional<LMParklotsForTAVL> m_parklotsForTAVL;
    platform::Coordinate m_locationCoord;
    std::optional<BerthSection> m_berthSection;
    LMPendingRequest m_berthSectionRequest;
    float m_scaleWidth = 1;
    QPointer<QScrollArea> m_tableView;
    QPointer<QWidget> m_lotRow;
    QPointer<QWidget> m_rulesSection;
    LMNaviGuidance* m_guidance = nullptr;
};
