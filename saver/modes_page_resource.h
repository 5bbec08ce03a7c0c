// Numbers of the Modes page's template and controls. Shared by
// saver/modes_page.rc and the page's code, so it holds only preprocessor
// definitions.
#pragma once

// The host shows the application's own page from template 2003.
#define IDD_MODES_PAGE 2003

#define IDC_MODES_LABEL 2010
#define IDC_MODES_LIST 2011
#define IDC_MODES_ALL 2012
#define IDC_MODES_NONE 2013
#define IDC_MODES_PREVIEW 2014
#define IDC_MODES_DESCRIPTION 2015
#define IDC_PACE_GROUP 2016
#define IDC_PACE_AS_DESIGNED 2017
#define IDC_PACE_GENTLE 2018
#define IDC_PACE_NOTE 2019
