#include "FluentTestSupport.h"
