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
#define IDC_MONITORS_GROUP 2020
// The monitors' choices in the order of OtherMonitors: black, own, same.
#define IDC_MONITORS_BLACK 2021
#define IDC_MONITORS_OWN 2022
#define IDC_MONITORS_SAME 2023
#define IDC_CYCLE_GROUP 2024
// The mode changes in the order of kCycleChoices: never, 1, 2, 5, 10, 30 minutes.
#define IDC_CYCLE_NEVER 2025
#define IDC_CYCLE_1 2026
#define IDC_CYCLE_2 2027
#define IDC_CYCLE_5 2028
#define IDC_CYCLE_10 2029
#define IDC_CYCLE_30 2030
