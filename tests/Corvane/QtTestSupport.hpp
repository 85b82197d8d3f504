#pragma once
// The one QApplication of a widget test program, pictures written as artefacts, and the golden-image check.

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

namespace cvn::test {

// Created on first use with the test font, so text metrics are the same on every run, and the program's fallback
// icon theme.
QApplication& qtApp();

// Runs the Qt event loop until the condition holds or the real deadline passes; the condition's last answer.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Writes the widget's picture to artefacts/<group>/<name>.png in the build folder; answers the path.
std::string saveArtefact(QWidget& widget, const std::string& group, const std::string& name);

// The picture of a widget, laid out at its own size first.
QImage picture(QWidget& widget);

// How far a picture may stray from its golden image: a pixel differs when one of its channels is off by more than
// kGoldenChannelTolerance of 255, and a picture fails when more than kGoldenPixelShare of its pixels differ. Tight
// enough that "1/2" drawn as "1/3", or a fill of 35 % drawn at 45 %, fails; loose enough for antialiasing that moves
// a few levels.
inline constexpr int kGoldenChannelTolerance = 12;
inline constexpr double kGoldenPixelShare = 0.001;

// Compares two pictures with that tolerance: equal sizes and few enough differing pixels. An empty answer means they
// agree; otherwise it says how they differ, the tolerance included; `name` names the reference.
std::string compareImages(const QImage& image, const QImage& reference, const std::string& name);

// Compares a picture with golden/<name>.png beside the tests, as compareImages does. With CVN_UPDATE_GOLDEN=1 the
// golden image is written instead.
std::string compareWithGolden(const QImage& image, const std::string& name);

}  // namespace cvn::test
