#pragma once
// The extraction of record lines from the collection source, whole: the display state
// of the extraction panel, the column rules, the panel's checks, the sequence test and
// the test import. Callers that use several of them include this header.
//
// Every routine works on plain objects (the rule, the collection state, the known data
// items and the display state); the window shows those objects and never feeds a
// widget's text back in, so separators such as CR LF stay exact.
#include "extract/checks.h"
#include "extract/columns.h"
#include "extract/display.h"
#include "extract/sequencetest.h"
#include "extract/testimport.h"
