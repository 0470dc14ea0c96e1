// The test programs' common headers (KV_PCH), see LibraryHeaders.h.
#pragma once

#include "LibraryHeaders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>
