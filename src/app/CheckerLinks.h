#pragma once

class CIdeSettings;

// Gives the HTML document the settings it shares with the program: the
// switches of Check Syntax and the browser of Run Browser, read and written
// in the application's settings, which the profile keeps. UI thread.
void RegisterCheckerLinks(CIdeSettings& settings);
