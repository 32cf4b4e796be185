#pragma once

#include "ParameterIndex.h"
#include "vm_paramManager.h"

/** 1 / ln 12100 in single precision: scales the Ratio curve's logarithm to 0..1. */
extern const float ratioCurveLogScale;

/** The plug-in's six parameters, keyed by ParameterIndex: Ratio, Attack, Release, Sensitivity,
    Make-Up Gain and Mix. Ratio runs on an exponential curve from 1 at normalised 0 to 1000 at normalised 1. */
class ParameterManager : public vm_paramManager
{
public:
    /** Defines the six parameters at their defaults. */
    ParameterManager();

    /** The base's scaled value. */
    float getScaledValue(int id) override;

    /** The text the host shows for the parameter's current value. */
    void getValueText(int id, char* buffer, int length) override;

    /** The Ratio curve for id 0, the base's mapping otherwise. */
    float plainToNormalised(int id, float plainValue) override;

    /** The Ratio curve for id 0, the base's mapping otherwise. */
    float normalisedToPlain(int id, float normalisedValue) override;
};
