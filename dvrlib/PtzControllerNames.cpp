/*
 * Defines the controller names by controller byte, with "N/A" at index 0. The array's size comes
 * from kPtzControllerCount in the included header.
 */
#include "dvrlib/PtzControllerNames.h"

// Entry order is the controller byte's value, so inserting a name shifts every later protocol.
const char* const PtzControllerNames[kPtzControllerCount] = {
    "N/A", "PELCO D-Type Control", "PANASONIC WV-CS850", "SAMSUNG SCC-641", "TOA CC551", "LILIN FastDome",
    "ELMO PTC-200C", "CANON VC-C4/VC-C50i", "VICTOR TK-S576", "HITRON Fastrax-II", "ULTRAK KD6", "AD Super Dome700",
    "FINEST CRR-1600", "TOA C-SC50A/CS80", "HONEYWELL HRX-2000", "VICON V1311RB", "SAMSUNG SPD 1600", "IKEGAMI PCS-70",
    "BOSCH LTC-0285", "SIMAC FastDome", "NICECAM MP-1000", "HONEYWELL VCLTP", "SUNGJIN RX 2000/3000",
    "MIKAMI PTC-103HU", "JVC TK-676E", "IKEGAMI PCS-358", "PELCO P-Type(Covi)", "DMP23-H2", "D-MAX DSC230S",
    "NEWBORN SPEED DOME", "AD SPEED DOME", "Honeywell ScanDomeII", "SENSORMATIC SpeedDome", "LG Multix",
};
