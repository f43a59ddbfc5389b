// Replaced by the video classes.
