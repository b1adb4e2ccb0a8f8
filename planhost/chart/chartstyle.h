/*
 * A plain aggregate of defaults that callers may change member by member; the painter holds it by
 * const reference, so changes show at the next paint.
 */
#pragma once

#include <QColor>
#include <QFont>

namespace planhost {

// Sizes and colours of the chart, shared by the screen and the printed page.
struct ChartStyle
{
    QFont font;
    int rowHeight = 22;
    int tierHeight = 20;
    // When false, namesBeside returns an empty string, so paintRow draws no names and trailOf
    // reserves no room for them.
    bool showResourceNames = true;

    QColor background{255, 255, 255};
    QColor nonWorking{236, 238, 242};
    QColor grid{222, 225, 230};
    QColor gridStrong{196, 200, 208};
    QColor selection{204, 224, 250};
    QColor bar{98, 148, 222};
    QColor barBorder{52, 98, 170};
    QColor progress{34, 72, 140};
    QColor critical{222, 72, 62};
    QColor criticalBorder{160, 36, 30};
    QColor criticalProgress{120, 20, 16};
    QColor summary{44, 48, 56};
    QColor milestone{28, 32, 40};
    QColor link{70, 98, 150};
    QColor today{240, 132, 0};
    QColor conflict{214, 40, 40};
    QColor text{40, 44, 52};
    QColor faintText{128, 132, 140};
    QColor headerBackground{243, 244, 247};
    QColor headerLine{190, 194, 202};

    // Both timescale tiers stacked: 40 pixels with the default tierHeight of 20.
    int headerHeight() const { return 2 * tierHeight; }
};

} // namespace planhost
