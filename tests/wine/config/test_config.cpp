#include "config_fixture.h"
