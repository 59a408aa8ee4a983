// Installs the factory of the script window and the script output window (call before start-up).
#pragma once

void registerscriptwindows();
