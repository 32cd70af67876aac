#include "stylesheet.h"

const QString STYLESHEET;
