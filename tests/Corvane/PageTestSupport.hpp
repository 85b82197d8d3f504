#pragma once
// What the tests of every page of the main window share: a fixture (the launched state on the simulated desktop,
// then the page's twin and the page), the check that a screen reader can name every control the page shows, and
// the page's pictures in English and Turkish, light and dark, under artefacts/pages/<page>/.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Models/AppLanguage.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Qt/ShellTestSupport.hpp"

namespace cvn::test {

// Every button, switch, field, picker and slider under the root (the root too) that is shown, and every row of
// a list it shows, without a name a screen reader says: each as "class 'objectName' at x,y" (a row as
// "row n of 'objectName'"). Empty when all are named. Scroll bars and the parts of compound controls (a picker's
// own field, a spin box's) are the controls they belong to.
std::vector<std::string> unnamedControls(QWidget& root);

// Turns the Qt event loop until nothing is left to do this turn (queued refreshes, deferred deletes).
void settleEvents();

struct PicturePass {
    AppLanguage language;
    ColorScheme scheme;
    std::string suffix() const;  // "en-light", "tr-dark" …
};
// English light, English dark, Turkish light, Turkish dark.
std::vector<PicturePass> picturePasses();

// For each pass: sets the language and the scheme through the callbacks, lets the events settle, and writes the
// widget's picture to artefacts/pages/<page>/<variant>-<suffix>.png. The paths written, in pass order.
std::vector<std::string> savePagePictures(QWidget& widget, const std::string& page, const std::string& variant,
                                          const std::function<void(AppLanguage)>& setLanguage,
                                          const std::function<void(ColorScheme)>& setScheme);

// The state launched on the simulated desktop (the services run, so every change of the store ends in one sync),
// with onboarding completed so no sheet opens by itself; a page's test makes its twin and its page on top.
struct PageTest : ShellTest {
    void SetUp() override {
        makeStore();
        edit([](CVNConfiguration& c) { c.preferences.hasCompletedOnboarding = true; });
        makeState();
        launch();
    }
    // As the language button does: one write of the document.
    void setLanguage(AppLanguage language) {
        edit([language](CVNConfiguration& c) { c.preferences.language = language; });
        executor.runUntilIdle();
        settleEvents();
    }
    // The page's pictures, its window given each scheme's palette.
    std::vector<std::string> savePictures(QWidget& page, const std::string& name, const std::string& variant);
    std::uint64_t syncs() const { return state->syncCount(); }
};

// A page of the main window over its twin: the state as PageTest has it, then (at makePage, once the test has set
// the desktop and the document up) the twin made with the state and the page made with the twin, shown at the size
// given. They go before the state, the page first.
template <class Twin, class Page>
struct PageFixture : PageTest {
    std::unique_ptr<Twin> twin;
    std::unique_ptr<Page> page;

    Page& makePage(QSize size = {840, 640}) {
        page.reset();
        twin = std::make_unique<Twin>(*state);
        page = std::make_unique<Page>(*twin);
        page->resize(size);
        page->show();
        settleEvents();
        return *page;
    }
    void TearDown() override {
        page.reset();
        twin.reset();
        PageTest::TearDown();
    }
    // The page's pictures in both languages and both schemes, under artefacts/pages/<name>/.
    std::vector<std::string> pictures(const std::string& name, const std::string& variant) {
        return savePictures(*page, name, variant);
    }
};

}  // namespace cvn::test
