// Registers the diversity windows, so that their menu items are enabled.
#pragma once

void registerdiversityforms();
