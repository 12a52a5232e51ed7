#pragma once
// The package information window: everything the installer knows about the
// package and about itself, as a read-only sheet under section titles, with
// a button that copies the sheet. Built anew for every look and freed when
// closed; it changes no state.

#include "fluent_kit/QFX.Forms.h"

#include <QStringList>

class FXButton;
class FXMemo;

namespace Setup {

class TPackageInfo : public FXForm {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 584;
    static constexpr int ClientHeight = 436;
    static constexpr int TitleBarHeight = 35;

    // A modal dialog over owner's window.
    explicit TPackageInfo(QWidget* owner);

    FXMemo* DataSheet = nullptr;
    FXButton* FXButton1 = nullptr;
    FXButton* Navigation_Close = nullptr;

private:
    void FormCreate();
    void Navigation_ExportClick();
};

// The sheet, line by line: section titles marked with an arrow and a blank
// line before all but the first, then "label: value" rows.
QStringList PackageSheetLines();

// Fills a new package information window, shows it modally over owner and frees it.
void ShowPackageInfo(QWidget* owner);

} // namespace Setup
