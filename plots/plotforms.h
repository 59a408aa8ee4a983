// Registers the Plot menu's window classes.
#pragma once

void registerplotforms();
