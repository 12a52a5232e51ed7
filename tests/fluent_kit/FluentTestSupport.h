#pragma once
// Helpers shared by the kit's tests: a fixture that puts the process-wide
// theme manager back to a known light state, offscreen rendering, and the
// icon font loaded once.

#include "fluent_kit/QFX.Colors.h"
#include "support/Waiting.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace FluentTest {

// Light system theme, default accent, automatic mode; the icon font loaded.
void ResetTheme();

class KitTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTheme(); }
    void TearDown() override { ResetTheme(); }
};

// Shows w off screen (never on a display), lets it lay out and paint, and grabs it.
QImage Render(QWidget* w);

// The colour of one pixel as 0x00BBGGRR.
FXColor PixelAt(const QImage& image, int x, int y);

// Whether any pixel in the rectangle has colour c, each channel within tolerance.
bool HasColor(const QImage& image, const QRect& area, FXColor c, int tolerance = 0);

using TestSupport::WaitFor;

QString Hex(FXColor c);

} // namespace FluentTest
