// What the two tree windows share: the branch-length format of their Nexus files and the saving
// of the file.
#pragma once

#include <string>

// 4 significant digits with a decimal point in every locale.
std::string nexuslength(double v);
// Asks for a file name (no filter, no default extension) and writes the Nexus file of the Newick
// text; a file that cannot be created or written shows the reason. Cancel writes nothing.
void savenexus(const std::string& newick);
