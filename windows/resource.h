#pragma once
// Resource ids shared by varolune.rc and the code that loads the resources.
// (The menu's ids come from the forms: FormTables.h and its .rc fragment.)

#define VAROLUNE_ICON 1
