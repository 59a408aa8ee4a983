// The main menu bar: every menu and item in order, with what each item opens or does.
#pragma once

#include <QString>
#include <vector>

// One entry of the menu tree. target says what the item does:
//   a window class name ("TnormalityForm")  showform with the main window as owner, then execute;
//   "@name"                                 a start-up window or a fixed window (see mainMenus.cpp);
//   "!name"                                 a command of the main window (see TmainForm::commands);
//   "#"                                     an item that is always disabled.
// An entry with children is a submenu.
struct Tmenuentry {
    QString caption;
    QString target;
    std::vector<Tmenuentry> children;
};

// The whole tree, File to Help.
const std::vector<Tmenuentry>& mainmenutree();
