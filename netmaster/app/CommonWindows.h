#pragma once
// Fills the main window's entries for the windows of the common services and
// the diagnostics window: the diagnostics window (one, modeless), the about
// box (modal), the update information in the one shared print preview
// (modeless, floating) and a connection's history in a new modal preview.

struct MainWindowServices;

void AddCommonWindows(MainWindowServices& Services);
