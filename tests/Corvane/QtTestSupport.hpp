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

// Compares a picture with golden/<name>.png beside the tests: equal sizes, and at most 1 % of the pixels differing by more
// than 48 in any channel. With CVN_UPDATE_GOLDEN=1 the golden image is written instead. An empty answer means
// they agree; otherwise it says how they differ.
std::string compareWithGolden(const QImage& image, const std::string& name);

}  // namespace cvn::test
