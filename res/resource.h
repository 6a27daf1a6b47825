// Resource identifiers of vornak.rc. Plain #defines: the resource compiler reads this file too.
#pragma once

#define IDD_MAIN        101
#define IDD_ABOUT       102
#define IDD_ADD_CONFIG  103
#define IDI_APP         105
// The icon the setup registers for ".dcf" files (by this ID, as "vornak.exe",-106).
#define IDI_DOCUMENT    106
#define IDR_MAIN_MENU   108

// Rows 1 to 6 of each column.
#define IDC_LABEL_1     1071
#define IDC_LABEL_2     1072
#define IDC_LABEL_3     1073
#define IDC_LABEL_4     1074
#define IDC_LABEL_5     1075
#define IDC_LABEL_6     1076

#define IDC_ROLL_CHECK_1  1000
#define IDC_ROLL_CHECK_2  1001
#define IDC_ROLL_CHECK_3  1002
#define IDC_ROLL_CHECK_4  1003
#define IDC_ROLL_CHECK_5  1004
#define IDC_ROLL_CHECK_6  1057

#define IDC_ADD_CHECK_1   1005
#define IDC_ADD_CHECK_2   1006
#define IDC_ADD_CHECK_3   1007
#define IDC_ADD_CHECK_4   1008
#define IDC_ADD_CHECK_5   1009
#define IDC_ADD_CHECK_6   1058

#define IDC_COUNT_1       1010
#define IDC_COUNT_2       1012
#define IDC_COUNT_3       1014
#define IDC_COUNT_4       1016
#define IDC_COUNT_5       1018
#define IDC_COUNT_6       1059

#define IDC_COUNT_SPIN_1  1011
#define IDC_COUNT_SPIN_2  1013
#define IDC_COUNT_SPIN_3  1015
#define IDC_COUNT_SPIN_4  1017
#define IDC_COUNT_SPIN_5  1019
#define IDC_COUNT_SPIN_6  1060

#define IDC_SIDES_1       1022
#define IDC_SIDES_2       1024
#define IDC_SIDES_3       1026
#define IDC_SIDES_4       1028
#define IDC_SIDES_5       1030
#define IDC_SIDES_6       1061

#define IDC_SIDES_SPIN_1  1023
#define IDC_SIDES_SPIN_2  1025
#define IDC_SIDES_SPIN_3  1027
#define IDC_SIDES_SPIN_4  1029
#define IDC_SIDES_SPIN_5  1031
#define IDC_SIDES_SPIN_6  1063

#define IDC_SIDES_PICK_1  1052
#define IDC_SIDES_PICK_2  1053
#define IDC_SIDES_PICK_3  1054
#define IDC_SIDES_PICK_4  1055
#define IDC_SIDES_PICK_5  1056
#define IDC_SIDES_PICK_6  1062

#define IDC_MODIFIER_1    1032
#define IDC_MODIFIER_2    1034
#define IDC_MODIFIER_3    1036
#define IDC_MODIFIER_4    1038
#define IDC_MODIFIER_5    1040
#define IDC_MODIFIER_6    1064

#define IDC_MODIFIER_SPIN_1 1033
#define IDC_MODIFIER_SPIN_2 1035
#define IDC_MODIFIER_SPIN_3 1037
#define IDC_MODIFIER_SPIN_4 1039
#define IDC_MODIFIER_SPIN_5 1041
#define IDC_MODIFIER_SPIN_6 1065

#define IDC_RESULTS_1     1020
#define IDC_RESULTS_2     1042
#define IDC_RESULTS_3     1043
#define IDC_RESULTS_4     1044
#define IDC_RESULTS_5     1045
#define IDC_RESULTS_6     1066

#define IDC_COPY_1        1021
#define IDC_COPY_2        1046
#define IDC_COPY_3        1047
#define IDC_COPY_4        1048
#define IDC_COPY_5        1049
#define IDC_COPY_6        1067

// Bottom line of the main window.
#define IDC_QUIT            8
#define IDC_ROLL            1050
#define IDC_CONFIG_COMBO    1068
// The configuration list's height in dialog units, its drop-down list included.
#define CONFIG_COMBO_DROPPED_HEIGHT 78
#define IDC_CONFIG_ADD      1069
#define IDC_CONFIG_DELETE   1070

// Add Configuration dialog (its own template, so the ID may repeat one of the main window's).
#define IDC_CONFIG_NAME     1052

// Main menu.
#define IDM_NEW_LIST    40008
#define IDM_LOAD_LIST   40011
#define IDM_SAVE_LIST   40012
#define IDM_EXIT        40014
#define IDM_ABOUT       1051

// Quick-pick popup of die sizes (built in code).
#define IDM_SIDES_4     250
#define IDM_SIDES_6     251
#define IDM_SIDES_8     252
#define IDM_SIDES_10    253
#define IDM_SIDES_12    254
#define IDM_SIDES_20    255
#define IDM_SIDES_100   256
