#pragma once
// The three rule pages under the offscreen platform: the state with its services, a page of either scheme in a
// host, clicks on a rule card's hit areas, and the four looks of the pictures.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QTest>
#include <memory>
#include <string>

#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/Authoring/AuthoringTestSupport.hpp"
#include "Corvane/Authoring/AutomationsView.hpp"
#include "Corvane/Authoring/KeyboardRulesView.hpp"
#include "Corvane/Authoring/RuleListSection.hpp"
#include "Corvane/Authoring/TrackpadMouseView.hpp"

namespace cvn::test {

struct Look {
    AppLanguage language;
    ColorScheme scheme;
};
inline constexpr Look kLooks[] = {{AppLanguage::en, ColorScheme::light},
                                  {AppLanguage::en, ColorScheme::dark},
                                  {AppLanguage::tr, ColorScheme::light},
                                  {AppLanguage::tr, ColorScheme::dark}};
inline std::string lookName(const std::string& base, const Look& look) {
    return base + "-" + languageName(look.language) + "-" + schemeName(look.scheme);
}

inline std::unique_ptr<RulePageView> makePage(AppState& state, AuthoringPage page) {
    auto values = std::make_unique<PageValues>(state, page);
    switch (page) {
        case AuthoringPage::trackpadMouse: return std::make_unique<TrackpadMouseView>(std::move(values));
        case AuthoringPage::keyboard: return std::make_unique<KeyboardRulesView>(std::move(values));
        case AuthoringPage::automations: return std::make_unique<AutomationsView>(std::move(values));
    }
    return nullptr;
}

struct AuthoringPageTest : AuthoringTest {
    std::unique_ptr<RulePageView> page;

    RulePageView& open(AuthoringPage which, std::vector<TriggerRule> rules = {},
                       ColorScheme scheme = ColorScheme::light, QSize size = {760, 900}) {
        withRules(std::move(rules));
        state->startServices();
        executor.runUntilIdle();
        page = makePage(*state, which);
        applyPageScheme(*page, scheme);
        applyPageScheme(*page->widget(), scheme);
        page->resize(size);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    void TearDown() override {
        page.reset();
        AuthoringTest::TearDown();
    }
    // Everything gone, for the next look of a picture loop.
    void closeAll() {
        page.reset();
        ownInput.reset();
        state.reset();
        store.reset();
        executor.runUntilIdle();
    }
    // A left click in the middle of a hit area of a card.
    void click(RuleListSection& list, int row, RuleListSection::HitArea area) {
        QTest::mouseClick(list.listView()->viewport(), Qt::LeftButton, {}, list.hitRect(row, area).center());
        executor.runUntilIdle();
        QCoreApplication::processEvents();
    }
    // Every control of the page that the keyboard or a reader reaches, with no accessible name.
    static QStringList unnamedControls(QWidget& root) {
        QStringList unnamed;
        for (QWidget* w : root.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w) ||
                                 qobject_cast<QListView*>(w);
            if (control && w->isVisibleTo(&root) && w->accessibleName().isEmpty())
                unnamed << QString::fromUtf8(w->metaObject()->className()) + " " + w->objectName();
        }
        return unnamed;
    }
    // The whole column of a page, tall enough not to scroll, written as an artefact.
    void saveWhole(RulePageView& view, const std::string& name) {
        QCoreApplication::processEvents();
        const QSize before = view.size();
        view.setFixedSize(before.width(), view.widget()->heightForWidth(before.width()) > 0
                                              ? view.widget()->heightForWidth(before.width()) + 4
                                              : view.widget()->sizeHint().height() + 4);
        QCoreApplication::processEvents();
        saveArtefact(view, "authoring", name);
        view.setMinimumSize(0, 0);
        view.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        view.resize(before);
    }
};

}  // namespace cvn::test
