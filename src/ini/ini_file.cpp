#include "ini/ini_file.h"
// Being written.
