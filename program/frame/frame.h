#pragma once
// The application frame: the program's one main procedure, on thread 1. It initialises the
// directories and settings, opens the frame with its menus, toolbar and status bar, activates a
// database, serves the events the other windows post to it until the program closes down, and
// saves the window positions and list columns on the way out. When InitProgram says stop, the
// frame never opens.

void Main();
