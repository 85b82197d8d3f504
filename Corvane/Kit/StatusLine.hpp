#pragma once
// A page's status line: an emerald check before the text of a success, an amber warning before that of a failure,
// nothing at all while there is no status. The text wraps.

#include <QWidget>
#include <optional>

#include "Corvane/App/Pages/PageStatus.hpp"

namespace cvn {

class KitLabel;
class SymbolView;

class StatusLine : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    static constexpr const char* kSuccessSymbol = "checkmark.circle.fill";
    static constexpr const char* kFailureSymbol = "exclamationmark.triangle.fill";

    // Hidden while absent.
    void setStatus(const std::optional<PageStatus>& status);
    const std::optional<PageStatus>& status() const { return status_; }
    KitLabel* label() const { return label_; }
    SymbolView* symbol() const { return symbol_; }

private:
    std::optional<PageStatus> status_;
    SymbolView* symbol_;
    KitLabel* label_;
};

}  // namespace cvn
